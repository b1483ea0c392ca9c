import { act, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import App from './App'
import { APP_VERSION } from './lib/appVersion'
import { addToast } from './lib/toast'
import { installFakeNative, type FakeNative } from './test/fakeNative'
import { advance } from './test/timers'

let fake: FakeNative
const ACK = { accepted: true, read_and_understood: true, no_listed_conditions: true, timestamp: 1, app_version: APP_VERSION }

beforeEach(() => {
  vi.useFakeTimers()
  vi.spyOn(console, 'log').mockImplementation(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fake = installFakeNative()
})

afterEach(() => {
  vi.useRealTimers()
})

function passGateAndTour() {
  fake.ack = ACK
  fake.prefs.onboarding_completed = true
}

async function start() {
  const view = render(<App />)
  await advance()
  return view
}

const viewTitle = () => screen.queryByRole('heading', { level: 1 })?.textContent

async function changeHash(hash: string) {
  act(() => {
    window.location.hash = hash
    window.dispatchEvent(new HashChangeEvent('hashchange'))
  })
  await advance()
}

describe('routes', () => {
  it.each([
    ['', 'Velmoria'],
    ['#/nowhere', 'Velmoria'],
    ['#settings', 'Velmoria'],
    ['#/mappings', 'Context Mappings'],
  ])('hash %j at start shows %s', async (hash, title) => {
    passGateAndTour()
    window.location.hash = hash
    await start()
    expect(viewTitle()).toBe(title)
  })

  it('switches on hashchange, and back returns to the dashboard with an empty hash', async () => {
    passGateAndTour()
    await start()
    await changeHash('#/settings')
    expect(viewTitle()).toBe('Settings')

    fake.clearCalls()
    await advance(6000)
    expect(fake.callsOf('detect_context')).toHaveLength(0)

    fireEvent.click(screen.getByRole('button', { name: 'Back' }))
    await advance()
    expect(viewTitle()).toBe('Velmoria')
    expect(window.location.hash).toBe('')
  })

  it('opens the view a tray navigate names', async () => {
    passGateAndTour()
    await start()
    act(() => fake.emit('navigate', '/settings'))
    window.dispatchEvent(new HashChangeEvent('hashchange'))
    await advance()
    expect(viewTitle()).toBe('Settings')
  })
})

describe('gate and tour', () => {
  it('shows the gate first, then the tour, then the dashboard, saving the tour flag', async () => {
    window.location.hash = '#/mappings'
    fake.prefs.onboarding_completed = false
    await start()
    expect(screen.getByRole('heading', { name: 'Safety Update' })).toBeInTheDocument()
    expect(viewTitle()).toBeUndefined()
    expect(fake.callsOf('ping_audio')).toHaveLength(0)

    fake.ack = ACK
    for (const box of screen.getAllByRole('checkbox')) fireEvent.click(box)
    fireEvent.click(screen.getByRole('button', { name: 'I Agree — Continue' }))
    await advance()
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Skip tour' })).toBeInTheDocument()
    expect(viewTitle()).toBeUndefined()

    fireEvent.click(screen.getByRole('button', { name: 'Skip tour' }))
    await advance()
    expect(fake.callsOf('save_pref')).toEqual([{ key: 'onboarding_completed', value: 'true' }])
    expect(viewTitle()).toBe('Context Mappings')
  })

  it.each([
    ['a failed preference read', () => fake.fail('get_prefs', 'no database')],
    ['a completed tour', () => (fake.prefs.onboarding_completed = true)],
  ])('shows no tour after %s', async (_, arrange) => {
    passGateAndTour()
    arrange()
    await start()
    expect(screen.queryByRole('button', { name: 'Skip tour' })).not.toBeInTheDocument()
    expect(viewTitle()).toBe('Velmoria')
  })

  it('hides the tour although saving its flag fails', async () => {
    passGateAndTour()
    fake.prefs.onboarding_completed = false
    fake.fail('save_pref', 'readonly')
    await start()
    fireEvent.click(screen.getByRole('button', { name: 'Skip tour' }))
    await advance()
    expect(viewTitle()).toBe('Velmoria')
  })
})

describe('input reaches the top layer only', () => {
  const covered = (element: HTMLElement) => element.closest('[inert]') !== null

  it('keeps the tour and the toasts under the gate out of reach, then moves focus into the tour', async () => {
    fake.prefs.onboarding_completed = false
    await start()
    act(() => addToast('velmoria:audio', 'Audio engine offline: no device'))
    const skipTour = screen.getByRole('button', { name: 'Skip tour' })
    const dismissToast = screen.getByRole('button', { name: 'Dismiss' })
    expect(screen.getByTestId('safety-text')).toHaveFocus()
    expect(covered(skipTour)).toBe(true)
    expect(covered(screen.getByRole('button', { name: /Next/ }))).toBe(true)
    expect(covered(dismissToast)).toBe(true)

    for (const box of screen.getAllByRole('checkbox')) fireEvent.click(box)
    fireEvent.click(screen.getByRole('button', { name: 'I Agree — Continue' }))
    await advance()
    expect(covered(skipTour)).toBe(false)
    expect(covered(dismissToast)).toBe(false)
    expect(document.activeElement).toContainElement(skipTour)
  })

  it.each([
    ['the safety gate', () => {}, () => screen.getAllByRole('checkbox')[0]],
    ['the tour', () => (fake.ack = ACK), () => screen.getByRole('button', { name: 'Skip tour' })],
    ['the dashboard', passGateAndTour, () => screen.getByRole('button', { name: /Play|Pause/ })],
  ])('puts the break overlay over %s and gives the focus back when it goes', async (_, arrange, focused) => {
    arrange()
    await start()
    const earlier = focused()
    earlier.focus()
    expect(covered(earlier)).toBe(false)

    act(() => fake.emit('break-required'))
    await advance()
    expect(screen.getByRole('dialog', { name: 'Time for a Break' })).toHaveFocus()
    expect(covered(earlier)).toBe(true)

    fireEvent.click(screen.getByRole('button', { name: 'I understand' }))
    await advance()
    expect(earlier).toHaveFocus()
    expect(covered(earlier)).toBe(false)
  })
})

describe('events answered for the whole run', () => {
  it('shows the break overlay once per event while hidden', async () => {
    passGateAndTour()
    await start()
    act(() => fake.emit('break-required'))
    expect(screen.getByText('10:00')).toBeInTheDocument()
    await advance(5000)
    act(() => fake.emit('break-required'))
    expect(screen.getAllByText('Time for a Break')).toHaveLength(1)
    expect(screen.getByText('09:55')).toBeInTheDocument()

    fireEvent.click(screen.getByRole('button', { name: 'I understand' }))
    expect(screen.queryByText('Time for a Break')).not.toBeInTheDocument()
    act(() => fake.emit('break-required'))
    expect(screen.getByText('10:00')).toBeInTheDocument()
  })

  it.each([
    ['resumes audio that is still paused', true, false, 1],
    ['resumes it after the overlay was closed early', true, true, 1],
    ['leaves audio the user already resumed', false, false, 0],
  ])('at the end of the break it %s', async (_, paused, closeEarly, toggles) => {
    passGateAndTour()
    await start()
    fake.hasEngine = true
    fake.isPlaying = true
    fake.isPaused = paused
    act(() => fake.emit('break-required'))
    if (closeEarly) fireEvent.click(screen.getByRole('button', { name: 'I understand' }))
    await advance(599000)
    expect(fake.callsOf('toggle_playback')).toHaveLength(0)
    await advance(1000)
    expect(fake.callsOf('toggle_playback')).toHaveLength(toggles)
    expect(fake.isPaused).toBe(false)
    expect(screen.queryByText('Time for a Break')).not.toBeInTheDocument()
    await advance(600000)
    expect(fake.callsOf('toggle_playback')).toHaveLength(toggles)
  })

  it.each([
    ['the settings view', () => (passGateAndTour(), (window.location.hash = '#/settings'))],
    ['the safety gate', () => {}],
    ['the tour', () => (fake.ack = ACK)],
  ])('answers the tray stop once while %s is shown', async (_, arrange) => {
    arrange()
    await start()
    act(() => fake.emit('discomfort-stop'))
    await advance()
    expect(fake.callsOf('discomfort_stop')).toHaveLength(1)
  })

  it('stops listening when unmounted', async () => {
    const view = await start()
    expect(fake.listenerCount('break-required')).toBe(1)
    view.unmount()
    expect(fake.listenerCount('break-required')).toBe(0)
    expect(fake.listenerCount('discomfort-stop')).toBe(0)
  })
})
