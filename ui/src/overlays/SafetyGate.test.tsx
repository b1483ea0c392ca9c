import { fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { Toaster } from '../components/Toaster'
import { APP_VERSION } from '../lib/appVersion'
import type { CommandName } from '../lib/commands'
import { installFakeNative, type FakeNative } from '../test/fakeNative'
import { advance } from '../test/timers'
import { SafetyGate } from './SafetyGate'

// jsdom lays nothing out: give the safety text a height and a scroll position.
const text = { scrollHeight: 1000, clientHeight: 400, scrollTop: 0 }
const geometry = ['scrollHeight', 'clientHeight', 'scrollTop'] as const

let fake: FakeNative
let onComplete: ReturnType<typeof vi.fn<() => void>>

beforeEach(() => {
  vi.useFakeTimers()
  vi.spyOn(console, 'error').mockImplementation(() => {})
  Object.assign(text, { scrollHeight: 1000, clientHeight: 400, scrollTop: 0 })
  for (const key of geometry) {
    Object.defineProperty(HTMLElement.prototype, key, {
      configurable: true,
      get(this: HTMLElement) {
        return this.dataset.testid === 'safety-text' ? text[key] : 0
      },
    })
  }
  fake = installFakeNative()
  onComplete = vi.fn<() => void>()
})

afterEach(() => {
  vi.useRealTimers()
  for (const key of geometry) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[key]
})

async function mount() {
  render(
    <>
      <Toaster />
      <SafetyGate onComplete={onComplete} />
    </>,
  )
  await advance()
}

const agreeButton = () => screen.getByRole('button', { name: 'I Agree — Continue' })
const boxes = () => screen.getAllByRole('checkbox')

function scrollTextTo(scrollTop: number) {
  text.scrollTop = scrollTop
  fireEvent.scroll(screen.getByTestId('safety-text'))
}

describe('opening', () => {
  it('lets the views appear at once after an acknowledgement this run', async () => {
    fake.ack = { accepted: true, read_and_understood: true, no_listed_conditions: true, timestamp: 1, app_version: APP_VERSION }
    await mount()
    expect(onComplete).toHaveBeenCalledTimes(1)
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument()
  })

  it.each([
    // Each run starts in need of a fresh acknowledgement, so a real start gets the update text.
    ['a start of the program', true, 'Safety Update', 'Velmoria has been updated. Please review the updated safety information.'],
    ['a status without a pending re-acknowledgement', false, 'Safety First', 'Please read this important safety information before using Velmoria'],
  ])('shows the gate on %s', async (_, requiresReack, title, subtitle) => {
    if (!requiresReack) fake.respond('get_safety_status', () => ({ ...fake.safetyStatus(), requires_reack: false }))
    await mount()
    expect(screen.getByRole('heading', { name: title })).toBeInTheDocument()
    expect(screen.getByText(subtitle)).toBeInTheDocument()
    expect(onComplete).not.toHaveBeenCalled()
  })

  it('asks again although an earlier run stored the acceptance', async () => {
    fake.prefs.safety_warning_accepted = true
    await mount()
    expect(screen.getByRole('dialog')).toBeInTheDocument()
    expect(onComplete).not.toHaveBeenCalled()
  })

  it('shows the update gate when the status cannot be read', async () => {
    fake.fail('get_safety_status', 'database is locked')
    await mount()
    expect(screen.getByRole('heading', { name: 'Safety Update' })).toBeInTheDocument()
  })
})

describe('reading and confirming', () => {
  it('enables the button only after reading to the end and ticking both boxes', async () => {
    await mount()
    expect(screen.getByText('↑ Scroll to bottom first')).toBeInTheDocument()
    expect(screen.getByText('Read and scroll to bottom to accept the user agreement')).toBeInTheDocument()
    fireEvent.click(boxes()[0])
    fireEvent.click(boxes()[1])
    expect(agreeButton()).toBeDisabled()

    scrollTextTo(579) // 21 px from the end
    expect(agreeButton()).toBeDisabled()
    scrollTextTo(581) // 19 px
    expect(agreeButton()).toBeEnabled()
    expect(screen.queryByText('↑ Scroll to bottom first')).not.toBeInTheDocument()

    // Reading counts once; unticking a box disables again.
    scrollTextTo(0)
    fireEvent.click(boxes()[1])
    expect(agreeButton()).toBeDisabled()
    fireEvent.click(boxes()[1])
    expect(agreeButton()).toBeEnabled()
  })

  it('counts a text that fits without scrolling as read', async () => {
    text.scrollHeight = 400
    await mount()
    expect(screen.queryByText('↑ Scroll to bottom first')).not.toBeInTheDocument()
    fireEvent.click(boxes()[0])
    expect(agreeButton()).toBeDisabled()
    fireEvent.click(boxes()[1])
    expect(agreeButton()).toBeEnabled()
  })

  it('sends both confirmations and completes', async () => {
    text.scrollHeight = 400
    await mount()
    fireEvent.click(boxes()[0])
    fireEvent.click(boxes()[1])
    fireEvent.click(agreeButton())
    await advance()
    expect(fake.callsOf('acknowledge_safety')).toEqual([{ readAndUnderstood: true, noListedConditions: true }])
    expect(onComplete).toHaveBeenCalledTimes(1)
  })

  it('keeps the gate with the error when saving fails', async () => {
    text.scrollHeight = 400
    fake.fail('acknowledge_safety', 'attempt to write a readonly database')
    await mount()
    fireEvent.click(boxes()[0])
    fireEvent.click(boxes()[1])
    fireEvent.click(agreeButton())
    await advance()
    expect(screen.getByText('Failed to save: attempt to write a readonly database')).toBeInTheDocument()
    expect(screen.getByRole('alert')).toHaveTextContent('attempt to write a readonly database')
    expect(console.error).toHaveBeenCalledWith('[velmoria:audio] safety ack failed:', 'attempt to write a readonly database')
    expect(boxes().every((box) => (box as HTMLInputElement).checked)).toBe(true)
    expect(onComplete).not.toHaveBeenCalled()
  })
})

describe('Disagree & Quit', () => {
  it('stops the audio, then exits with code 0', async () => {
    await mount()
    fireEvent.click(screen.getByRole('button', { name: 'Disagree & Quit' }))
    await advance()
    expect(fake.commandNames().slice(-2)).toEqual(['discomfort_stop', 'plugin:process|exit'])
    expect(fake.exitCode).toBe(0)
    expect(fake.windowClosed).toBe(false)
  })

  it.each<[string, CommandName]>([
    ['the exit', 'plugin:process|exit'],
    ['the stop', 'discomfort_stop'],
  ])('closes the window when %s fails, and still tries to exit', async (_, failing) => {
    fake.fail(failing, 'refused')
    await mount()
    fireEvent.click(screen.getByRole('button', { name: 'Disagree & Quit' }))
    await advance()
    expect(fake.callsOf('plugin:process|exit')).toEqual([{ code: 0 }])
    expect(fake.windowClosed).toBe(true)
  })

  it('falls back to the page closing its window without the shell command', async () => {
    const close = vi.spyOn(window, 'close').mockImplementation(() => {})
    fake.fail('plugin:process|exit', 'refused')
    fake.fail('plugin:window|close', 'Command plugin:window|close not allowed by ACL')
    await mount()
    fireEvent.click(screen.getByRole('button', { name: 'Disagree & Quit' }))
    await advance()
    expect(close).toHaveBeenCalledTimes(1)
  })
})
