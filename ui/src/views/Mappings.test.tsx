import { fireEvent, render, screen, within } from '@testing-library/react'
import { describe, expect, it, vi } from 'vitest'
import { installFakeNative, type FakeNative } from '../test/fakeNative'
import type { ContextMapping } from '../lib/native'
import { currentToasts } from '../lib/toast'
import { MappingsView } from './Mappings'

const EMPTY_TEXT = 'No custom mappings yet. Add one to override default behavior.'

function mapping(fields: Partial<ContextMapping>): ContextMapping {
  return {
    id: 1,
    pattern: 'code',
    pattern_type: 'app',
    context_type: 'Coding',
    beat_type: 'Beta',
    beat_frequency: 15,
    enabled: true,
    ...fields,
  }
}

function renderMappings(setup: (fake: FakeNative) => void = () => {}) {
  const fake = installFakeNative()
  setup(fake)
  render(<MappingsView onBack={() => {}} />)
  return fake
}

function openForm() {
  fireEvent.click(screen.getByRole('button', { name: 'Add' }))
}

function typePattern(text: string) {
  fireEvent.change(screen.getByRole('textbox', { name: 'Pattern' }), { target: { value: text } })
}

function frequencyField() {
  return screen.getByRole('spinbutton', { name: 'Beat frequency' })
}

describe('MappingsView form', () => {
  it('saves the trimmed pattern with the chosen fields, closes the form and lists the new row', async () => {
    const fake = renderMappings()
    expect(await screen.findByText(EMPTY_TEXT)).toBeInTheDocument()
    openForm()
    typePattern('  Code  ')
    fireEvent.change(screen.getByRole('combobox', { name: 'Context' }), { target: { value: 'Coding' } })
    fireEvent.change(screen.getByRole('combobox', { name: 'Beat type' }), { target: { value: 'Beta' } })
    fireEvent.change(frequencyField(), { target: { value: '15' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save Mapping' }))

    expect(await screen.findByText('💻 Coding → ⚡ Beta 15 Hz')).toBeInTheDocument()
    expect(fake.callsOf('save_mapping')).toEqual([
      {
        mapping: {
          pattern: 'Code',
          pattern_type: 'app',
          context_type: 'Coding',
          beat_type: 'Beta',
          beat_frequency: 15,
          enabled: true,
        },
      },
    ])
    expect(screen.queryByText('New Mapping')).not.toBeInTheDocument()
    // The next mapping starts from the last choices, with an empty pattern.
    openForm()
    expect(screen.getByRole('textbox', { name: 'Pattern' })).toHaveValue('')
    expect(screen.getByRole('combobox', { name: 'Context' })).toHaveValue('Coding')
    expect(frequencyField()).toHaveValue(15)
  })

  it('sends nothing for a pattern of blanks only and keeps the form open', async () => {
    const fake = renderMappings()
    openForm()
    typePattern('   ')
    fireEvent.click(screen.getByRole('button', { name: 'Save Mapping' }))
    await screen.findByText(EMPTY_TEXT)
    expect(fake.callsOf('save_mapping')).toEqual([])
    expect(screen.getByText('New Mapping')).toBeInTheDocument()
  })

  it.each([
    ['Delta', 1],
    ['Theta', 4],
    ['Alpha', 8],
    ['Beta', 13],
    ['Gamma', 30],
  ])('choosing %s sets the frequency to %d', (beat, frequency) => {
    renderMappings()
    openForm()
    fireEvent.change(screen.getByRole('combobox', { name: 'Beat type' }), { target: { value: beat } })
    expect(frequencyField()).toHaveValue(frequency)
  })

  it('offers the defaults and both pattern types with their placeholders', () => {
    renderMappings()
    openForm()
    expect(screen.getByRole('combobox', { name: 'Context' })).toHaveValue('Ambient')
    expect(screen.getByRole('combobox', { name: 'Beat type' })).toHaveValue('Alpha')
    expect(frequencyField()).toHaveValue(10)
    expect(screen.getByRole('option', { name: '🌊 Alpha (8–13 Hz)' })).toBeInTheDocument()
    expect(screen.getByPlaceholderText('e.g., VS Code')).toBeInTheDocument()
    fireEvent.change(screen.getByRole('combobox', { name: 'Pattern type' }), { target: { value: 'window' } })
    expect(screen.getByPlaceholderText(/^e\.g\., \S+\.\S+$/)).toBeInTheDocument()
  })

  it('sends a typed frequency beyond the field limits as typed, and an empty one as null', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const fake = renderMappings((fake) =>
      fake.respond('save_mapping', ({ mapping }) => {
        if ((mapping as ContextMapping).beat_frequency === null) {
          throw 'invalid args `mapping` for command `save_mapping`: invalid type: null, expected f32'
        }
        return null
      }),
    )
    openForm()
    typePattern('Firefox')
    fireEvent.change(frequencyField(), { target: { value: '55' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save Mapping' }))
    await vi.waitFor(() => expect(screen.queryByText('New Mapping')).not.toBeInTheDocument())

    openForm()
    typePattern('Firefox')
    fireEvent.change(frequencyField(), { target: { value: '' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save Mapping' }))
    await vi.waitFor(() =>
      expect(currentToasts()).toContainEqual(
        expect.objectContaining({
          prefix: 'velmoria:billing',
          level: 'error',
          message: expect.stringContaining('invalid type: null'),
        }),
      ),
    )
    const sent = fake.callsOf('save_mapping').map((args) => (args.mapping as ContextMapping).beat_frequency)
    expect(sent).toEqual([55, null])
    expect(error).toHaveBeenCalledWith('[velmoria:billing] Failed to add mapping:', expect.any(String))
    expect(screen.getByRole('textbox', { name: 'Pattern' })).toHaveValue('Firefox')
  })

  it('Cancel hides the form and keeps what was typed', () => {
    renderMappings()
    openForm()
    typePattern('Slack')
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))
    expect(screen.queryByText('New Mapping')).not.toBeInTheDocument()
    openForm()
    expect(screen.getByRole('textbox', { name: 'Pattern' })).toHaveValue('Slack')
  })
})

describe('MappingsView rows', () => {
  it('replaces a row saved again with the same pattern and type', async () => {
    renderMappings((fake) => {
      fake.mappings = [mapping({ pattern: 'Code', beat_type: 'Alpha', beat_frequency: 10 })]
    })
    await screen.findByText('💻 Coding → 🌊 Alpha 10 Hz')
    openForm()
    typePattern('Code')
    fireEvent.change(screen.getByRole('combobox', { name: 'Context' }), { target: { value: 'Writing' } })
    fireEvent.click(screen.getByRole('button', { name: 'Save Mapping' }))
    expect(await screen.findByText('✍️ Writing → 🌊 Alpha 10 Hz')).toBeInTheDocument()
    expect(screen.getAllByRole('listitem')).toHaveLength(1)
  })

  it('switches a row off and on, keeping its id', async () => {
    const fake = renderMappings((fake) => {
      fake.mappings = [mapping({ id: 4 })]
    })
    fireEvent.click(await screen.findByRole('button', { name: 'Enabled' }))
    const dot = await screen.findByRole('button', { name: 'Disabled' })
    expect(dot).toHaveClass('bg-surface-lighter')
    expect(screen.getByRole('listitem')).toHaveClass('opacity-40')
    expect(fake.mappings).toEqual([mapping({ id: 4, enabled: false })])
    expect(fake.callsOf('save_mapping')[0]).toEqual({ mapping: mapping({ id: 4, enabled: false }) })
  })

  it('shows names outside the tables as Ambient and Alpha', async () => {
    renderMappings((fake) => {
      fake.mappings = [mapping({ context_type: 'DiscomfortStop', beat_type: 'None', beat_frequency: 7.5 })]
    })
    expect(await screen.findByText('🌿 Ambient → 🌊 Alpha 7.5 Hz')).toBeInTheDocument()
  })

  it('deletes a row by its id and lists the rest', async () => {
    const fake = renderMappings((fake) => {
      fake.mappings = [mapping({ id: 1, pattern: 'Code' }), mapping({ id: 2, pattern: 'Slack', context_type: 'Communication' })]
    })
    const row = (await screen.findByText('Slack')).closest('li')!
    fireEvent.click(within(row).getByRole('button', { name: 'Delete mapping' }))
    await vi.waitFor(() => expect(screen.queryByText('Slack')).not.toBeInTheDocument())
    expect(fake.callsOf('delete_mapping')).toEqual([{ id: 2 }])
    expect(screen.getByText('Code')).toBeInTheDocument()
  })

  it('reports failures: a toast for delete, console only for the switch and the list', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const toastsBefore = currentToasts().length
    const fake = renderMappings((fake) => {
      fake.mappings = [mapping({ id: 3 })]
      fake.fail('delete_mapping', 'database disk image is malformed')
      fake.fail('save_mapping', 'attempt to write a readonly database')
    })
    fireEvent.click(await screen.findByRole('button', { name: 'Enabled' }))
    await vi.waitFor(() =>
      expect(error).toHaveBeenCalledWith('Failed to toggle mapping:', 'attempt to write a readonly database'),
    )
    expect(currentToasts()).toHaveLength(toastsBefore)

    fake.fail('get_mappings', 'no such table: context_mappings')
    fireEvent.click(screen.getByRole('button', { name: 'Delete mapping' }))
    await vi.waitFor(() =>
      expect(currentToasts()).toContainEqual(
        expect.objectContaining({ prefix: 'velmoria:billing', message: 'database disk image is malformed' }),
      ),
    )
    expect(error).toHaveBeenCalledWith('[velmoria:billing] Failed to delete mapping:', 'database disk image is malformed')
    expect(screen.getByText('code')).toBeInTheDocument()
  })

  it('keeps the list shown before when reading it again fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const fake = renderMappings((fake) => {
      fake.mappings = [mapping({ id: 3 })]
    })
    await screen.findByText('code')
    fake.fail('get_mappings', 'no such table: context_mappings')
    fireEvent.click(screen.getByRole('button', { name: 'Enabled' }))
    await vi.waitFor(() =>
      expect(error).toHaveBeenCalledWith('Failed to fetch mappings:', 'no such table: context_mappings'),
    )
    expect(screen.getByRole('button', { name: 'Enabled' })).toBeInTheDocument()
  })
})
