import { fireEvent, render, screen, within } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { Toaster } from '../components/Toaster'
import type { BeatType, ContextType, TransportState } from '../lib/native'
import { installFakeNative, type FakeNative } from '../test/fakeNative'
import { advance } from '../test/timers'
import { TrayView } from './Dashboard'

let fake: FakeNative

beforeEach(() => {
  vi.useFakeTimers()
  vi.spyOn(console, 'log').mockImplementation(() => {})
  vi.spyOn(console, 'error').mockImplementation(() => {})
  fake = installFakeNative()
})

afterEach(() => {
  vi.useRealTimers()
})

async function mount() {
  const view = render(
    <>
      <Toaster />
      <TrayView />
    </>,
  )
  await advance()
  return view
}

const ownCalls = () => fake.commandNames()

describe('polling', () => {
  it('starts with ping, status and detection, then detects and refreshes every 3 seconds', async () => {
    await mount()
    expect(ownCalls().slice(0, 3)).toEqual(['ping_audio', 'get_status', 'detect_context'])
    fake.clearCalls()

    await advance(2999)
    expect(fake.callsOf('detect_context')).toHaveLength(0)
    await advance(1)
    expect(ownCalls().filter((c) => c !== 'tick_session')).toEqual(['detect_context', 'get_status'])
    await advance(3000)
    expect(fake.callsOf('detect_context')).toHaveLength(2)
  })

  it.each([
    ['a stored interval', 7, 7000],
    ['the shortest interval', 1, 1000],
    ['the longest interval', 30, 30000],
    ['no interval below 1 s', 0, 3000],
    ['no interval above 30 s', 31, 3000],
    ['no fractional interval', 2.5, 3000],
  ])('polls at %s (%s s) every %d ms', async (_, seconds, ms) => {
    fake.prefs.detection_interval_secs = seconds
    await mount()
    fake.clearCalls()
    await advance(ms - 1)
    expect(fake.callsOf('detect_context')).toHaveLength(0)
    await advance(1)
    expect(ownCalls().filter((c) => c !== 'tick_session')).toEqual(['detect_context', 'get_status'])
    await advance(ms)
    expect(fake.callsOf('detect_context')).toHaveLength(2)
  })

  it('polls every 3 seconds when the preferences cannot be read', async () => {
    fake.fail('get_prefs', 'database is locked')
    await mount()
    fake.clearCalls()
    await advance(3000)
    expect(fake.callsOf('detect_context')).toHaveLength(1)
    expect(console.error).toHaveBeenCalledWith('Failed to get prefs:', 'database is locked')
  })

  it('reads the interval again at each mount', async () => {
    fake.prefs.detection_interval_secs = 10
    ;(await mount()).unmount()
    fake.prefs.detection_interval_secs = 2
    await mount()
    fake.clearCalls()
    await advance(2000)
    expect(fake.callsOf('detect_context')).toHaveLength(1)
  })

  it('starts no poll when it unmounts before the preferences arrive', async () => {
    const view = render(<TrayView />)
    view.unmount()
    await advance()
    fake.clearCalls()
    await advance(10000)
    expect(ownCalls()).toEqual([])
  })

  it('stops polling and ignores tray events once unmounted', async () => {
    const view = await mount()
    view.unmount()
    fake.clearCalls()
    await advance(10000)
    fake.emit('tray-toggle')
    expect(ownCalls()).toEqual([])
    expect(fake.listenerCount('override-context')).toBe(0)
  })

  it('removes a listener whose registration completes after unmount', async () => {
    let finish: () => void = () => {}
    const registered = new Promise<void>((resolve) => (finish = resolve))
    const listen = fake.shell.listen
    fake.shell.listen = (event, handler) => registered.then(() => listen(event, handler))
    const view = render(<TrayView />)
    view.unmount()
    finish()
    await advance()
    expect(fake.listenerCount('tray-toggle')).toBe(0)
    expect(fake.listenerCount('navigate')).toBe(0)
  })

  it('shows what the status reports once the first poll answers', async () => {
    await mount()
    // The mount's status came before its detection: nothing detected yet.
    expect(screen.getByText('No app detected')).toBeInTheDocument()
    await advance(3000)
    expect(screen.getByText('Coding')).toBeInTheDocument()
    expect(screen.getByText('Code — main.cpp — velmoria')).toBeInTheDocument()
    expect(screen.getByText('⚡ 15 Hz Beta')).toBeInTheDocument()
  })
})

describe('session tick', () => {
  it('ticks at once when playing turns true, every 30 s while it lasts, and stops on pause', async () => {
    fake.hasEngine = true
    fake.isPlaying = true
    fake.profile = { beat_type: 'Beta', beat_frequency: 15 }
    await mount()
    expect(fake.callsOf('tick_session')).toHaveLength(1)

    await advance(30000)
    expect(fake.callsOf('tick_session')).toHaveLength(2)

    fireEvent.click(screen.getByRole('button', { name: /Pause/ }))
    await advance()
    expect(screen.getByRole('button', { name: /Play/ })).toBeInTheDocument()
    await advance(60000)
    expect(fake.callsOf('tick_session')).toHaveLength(2)

    fireEvent.click(screen.getByRole('button', { name: /Play/ }))
    await advance()
    expect(fake.callsOf('tick_session')).toHaveLength(3)
  })

  it('warns on every tick that reports a break', async () => {
    fake.hasEngine = true
    fake.isPlaying = true
    fake.continuousPlaySeconds = 5370
    await mount()
    const warning = 'Break required — 90 min session limit reached. Please take a 10-min break.'
    expect(screen.getAllByText(warning)).toHaveLength(1)
    // Each toast lives 6 s; the next tick brings a new one.
    await advance(29000)
    expect(screen.queryAllByText(warning)).toHaveLength(0)
    await advance(1000)
    expect(screen.getAllByText(warning)).toHaveLength(1)
  })
})

describe('mode', () => {
  it.each([
    ['Focus', 'coding'],
    ['Relax', 'relaxation'],
    ['Creative', 'creative'],
    ['Sleep', 'sleep'],
    ['Meeting', 'meeting'],
    ['video', 'video'],
  ])('tray override %s sends %s', async (payload, word) => {
    await mount()
    fake.emit('override-context', payload)
    await advance()
    expect(fake.callsOf('set_manual_override')).toEqual([{ contextType: word }])
  })

  it('tray Off resumes automatic detection and shows Auto-Detect', async () => {
    fake.manualOverride = 'Coding'
    fake.autoDetect = false
    await mount()
    fake.emit('override-context', 'Off')
    await advance()
    expect(fake.callsOf('resume_auto_detect')).toHaveLength(1)
    expect(screen.getByRole('combobox', { name: 'Mode' })).toHaveDisplayValue('🔄 Auto-Detect')
  })

  it('keeps the chosen entry while the status reports the context name', async () => {
    await mount()
    fireEvent.change(screen.getByRole('combobox', { name: 'Mode' }), { target: { value: 'sleep' } })
    await advance(6000)
    expect(fake.callsOf('set_manual_override')).toEqual([{ contextType: 'sleep' }])
    expect(fake.status().manual_override).toBe('SleepPrep')
    expect(screen.getByRole('combobox', { name: 'Mode' })).toHaveDisplayValue('🌙 Sleep')
    expect(screen.getByRole('button', { name: /Auto/ })).toBeInTheDocument()
  })

  it.each<[string, ContextType, string]>([
    ['an override reported at mount', 'Relaxation', '🧘 Relax'],
    ['an override without an entry', 'Meeting', '📞 Meeting'],
    ['a watching override', 'PassiveWatch', '📺 Watching'],
  ])('names the context of %s', async (_, override, shown) => {
    fake.manualOverride = override
    fake.autoDetect = false
    await mount()
    expect(screen.getByRole('combobox', { name: 'Mode' })).toHaveDisplayValue(shown)
  })

  it('shows the tray Meeting override as a disabled entry', async () => {
    await mount()
    fake.emit('override-context', 'Meeting')
    await advance()
    const select = screen.getByRole('combobox', { name: 'Mode' })
    expect(select).toHaveDisplayValue('📞 Meeting')
    expect(within(select).getByRole('option', { name: '📞 Meeting' })).toBeDisabled()
  })

  it('keeps the previous mode when the override fails', async () => {
    await mount()
    fake.fail('set_manual_override', 'Unknown: x')
    fireEvent.change(screen.getByRole('combobox', { name: 'Mode' }), { target: { value: 'coding' } })
    await advance()
    expect(screen.getByRole('combobox', { name: 'Mode' })).toHaveDisplayValue('🔄 Auto-Detect')
    expect(console.error).toHaveBeenCalledWith('Override failed:', 'Unknown: x')
  })
})

describe('tray events', () => {
  it('toggles playback on tray-toggle and follows navigate', async () => {
    await mount()
    fake.emit('tray-toggle')
    await advance()
    expect(fake.callsOf('toggle_playback')).toHaveLength(1)
    fake.emit('navigate', '/settings')
    expect(window.location.hash).toBe('#/settings')
  })
})

describe('failures', () => {
  it('toasts a failed ping with at most 120 characters and a failed toggle with at most 200', async () => {
    const long = 'x'.repeat(300)
    fake.fail('ping_audio', long)
    fake.fail('toggle_playback', long)
    await mount()
    expect(screen.getByText(`Audio engine offline: ${'x'.repeat(120)}`)).toBeInTheDocument()
    fireEvent.click(screen.getByRole('button', { name: /Play/ }))
    await advance()
    expect(screen.getByText('x'.repeat(200))).toBeInTheDocument()
  })

  it('toasts a failed first detection but not a failed poll', async () => {
    fake.fail('detect_context', 'X11: no display')
    await mount()
    expect(screen.getAllByText('X11: no display')).toHaveLength(1)
    await advance(6000)
    expect(screen.queryAllByText('X11: no display')).toHaveLength(0)
    expect(console.error).toHaveBeenCalledWith('[velmoria:audio] detect_context poll failed:', 'X11: no display')
  })

  it('adds one toast per new audio error text', async () => {
    fake.audioError = 'Failed to start audio: busy'
    fake.hasEngine = true // so the fake's detections keep the error rather than start an engine
    await mount()
    await advance(5000)
    expect(screen.getAllByRole('alert')).toHaveLength(1)
    expect(screen.getByRole('button', { name: /Error/ })).toBeDisabled()
    expect(screen.getByRole('button', { name: /Error/ })).toHaveAttribute('title', 'Failed to start audio: busy')

    await advance(1000)
    expect(screen.queryAllByRole('alert')).toHaveLength(0)
    expect(screen.getByText('⚠️ Failed to start audio: busy')).toBeInTheDocument()

    fake.audioError = 'Failed to create audio engine: gone'
    await advance(3000)
    expect(screen.getByRole('alert')).toHaveTextContent('Failed to create audio engine: gone')
  })

  it('keeps the last status when a refresh fails', async () => {
    fake.window = { app_name: 'Slack', window_title: '', context_type: 'Communication' }
    await mount()
    await advance(3000)
    fake.fail('get_status', 'gone')
    await advance(3000)
    expect(screen.getByText('Chat')).toBeInTheDocument()
  })
})

describe('display', () => {
  function showStatus(patch: Partial<ReturnType<FakeNative['status']>>) {
    const status = { ...fake.status(), ...patch }
    fake.respond('get_status', () => status)
  }

  it.each<[ContextType, string]>([
    ['Music', 'Paused for Audio'],
    ['Meeting', 'Paused for Audio'],
    ['Idle', 'Fading Out'],
  ])('context %s shows %s with neither chip nor details', async (context, heading) => {
    showStatus({ context_type: context, beat_type: 'Alpha', beat_frequency: 10, is_playing: true, transport_state: 'playing' })
    await mount()
    expect(screen.getByRole('heading', { name: heading })).toBeInTheDocument()
    expect(screen.queryByText(/Hz Alpha/)).not.toBeInTheDocument()
    expect(screen.queryByText('Left ear')).not.toBeInTheDocument()
  })

  it('does not pulse the activity icon while idle, even when playing', async () => {
    showStatus({ context_type: 'Idle', is_playing: true, transport_state: 'playing' })
    await mount()
    expect(screen.getByTestId('activity-icon').getAttribute('class')).toContain('text-text-secondary')
  })

  it.each<[number, number, string[], string, BeatType]>([
    [15, 200, ['193 Hz', '200 Hz', '208 Hz'], 'Difference: 15 Hz → 13–30 Hz', 'Beta'],
    [10, 300, ['295 Hz', '300 Hz', '305 Hz'], 'Difference: 10 Hz → 8–13 Hz', 'Alpha'],
  ])('beat %d Hz at carrier %d', async (beat, carrier, figures, difference, beatType) => {
    showStatus({ context_type: 'Coding', beat_type: beatType, beat_frequency: beat, carrier_frequency: carrier })
    await mount()
    for (const figure of figures) expect(screen.getByText(figure)).toBeInTheDocument()
    expect(screen.getByText(difference)).toBeInTheDocument()
  })

  it('shows no chip or details for beat type None at 0 Hz', async () => {
    showStatus({ context_type: 'Coding', beat_type: 'None', beat_frequency: 0 })
    await mount()
    expect(screen.queryByText('Left ear')).not.toBeInTheDocument()
    expect(screen.queryByText(/ Hz /)).not.toBeInTheDocument()
  })

  it.each([
    [0.25, '100%'],
    [0.125, '50%'],
    [0.025, '10%'],
  ])('volume %d shows %s', async (volume, shown) => {
    showStatus({ volume })
    await mount()
    expect(screen.getByText(shown)).toBeInTheDocument()
  })

  it.each<[TransportState, string, string | null, boolean]>([
    ['loading', 'Starting…', 'Audio engine starting…', true],
    ['error', 'Error', 'Audio error — check your output device', true],
    ['idle', 'Play', 'No beat profile. Select a context mode below.', false],
    ['ready', 'Play', null, false],
  ])('transport %s: %s button', async (transport, text, tooltip, disabled) => {
    showStatus({ transport_state: transport })
    await mount()
    const button = screen.getByRole('button', { name: new RegExp(text) })
    if (tooltip) expect(button).toHaveAttribute('title', tooltip)
    else expect(button).not.toHaveAttribute('title')
    expect((button as HTMLButtonElement).disabled).toBe(disabled)
  })

  it('sends every slider change to set_volume and refreshes', async () => {
    await mount()
    fake.clearCalls()
    fireEvent.change(screen.getByRole('slider', { name: 'Volume' }), { target: { value: '0.1' } })
    await advance()
    expect(ownCalls().filter((c) => c !== 'tick_session')).toEqual(['set_volume', 'get_status'])
    expect(fake.callsOf('set_volume')).toEqual([{ volume: 0.1 }])
    expect(screen.getByText('40%')).toBeInTheDocument()
  })

  it('footer links set the hash', async () => {
    await mount()
    for (const [text, hash] of [
      ['Settings', '#/settings'],
      ['Mappings', '#/mappings'],
      ['Account', '#/account'],
    ]) {
      fireEvent.click(screen.getByRole('link', { name: text }))
      expect(window.location.hash).toBe(hash)
    }
  })
})

describe('scrolling', () => {
  // jsdom lays nothing out: give the middle area a content height, a visible height and a
  // scroll position that, as in a browser, stops at the end.
  const area = { scrollHeight: 0, clientHeight: 0, scrollTop: 0 }
  const isArea = (element: HTMLElement) => element.dataset.testid === 'dashboard-scroll'

  beforeEach(() => {
    for (const key of ['scrollHeight', 'clientHeight'] as const) {
      Object.defineProperty(HTMLElement.prototype, key, {
        configurable: true,
        get(this: HTMLElement) {
          return isArea(this) ? area[key] : 0
        },
      })
    }
    Object.defineProperty(HTMLElement.prototype, 'scrollTop', {
      configurable: true,
      get(this: HTMLElement) {
        return isArea(this) ? area.scrollTop : 0
      },
      set(this: HTMLElement, value: number) {
        if (isArea(this)) area.scrollTop = Math.min(value, area.scrollHeight - area.clientHeight)
      },
    })
  })

  afterEach(() => {
    for (const key of ['scrollHeight', 'clientHeight', 'scrollTop']) {
      delete (HTMLElement.prototype as unknown as Record<string, unknown>)[key]
    }
  })

  it.each([
    ['41 px above the end of a long content', 559, 1000, 559],
    ['40 px above the end of a long content', 600, 1000, 560],
    ['the top of a content 40 px taller than the area', 0, 440, 0],
    ['25 px above the end of that content', 15, 440, 15],
    ['15 px above the end of that content', 40, 440, 25],
  ])('while playing, scrolled to %s, the area is at %i px after a status', async (_, after, height, top) => {
    Object.assign(area, { scrollHeight: height, clientHeight: 400, scrollTop: 0 })
    await mount()
    await advance(3000)
    expect(screen.getByRole('button', { name: 'Pause' })).toBeInTheDocument()
    expect(area.scrollTop).toBe(height - 400)

    area.scrollTop = top
    fireEvent.scroll(screen.getByTestId('dashboard-scroll'))
    await advance(3000)
    expect(area.scrollTop).toBe(after)
    // Hidden or shown, the hint keeps its place, so the content does not change its height.
    expect(screen.getByText('Read and scroll to bottom for beat details')).toBeInTheDocument()
  })
})
