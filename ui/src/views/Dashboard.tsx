import { useCallback, useEffect, useRef, useState } from 'react'
import { Activity, ChevronDown, Pause, Play, RefreshCw, Settings2, Volume2 } from 'lucide-react'
import { Button } from '../components/Button'
import { Logo } from '../components/Logo'
import { Slider } from '../components/Slider'
import { invoke } from '../lib/bridge'
import { cn } from '../lib/cn'
import type { StatusResponse } from '../lib/native'
import { beatTypeInfo, contextTypeInfo } from '../lib/tables'
import { addToast } from '../lib/toast'
import { useNativeEvent } from '../lib/useNativeEvent'
import { MAX_VOLUME, volumePercent } from '../lib/volume'
import { MODE_ENTRIES, modeChoice, trayOverrideWord } from './dashboardModes'

const DEFAULT_POLL_SECONDS = 3
const SESSION_TICK_MS = 30000
const SCROLLED_UP_PX = 40
const BREAK_TOAST = 'Break required — 90 min session limit reached. Please take a 10-min break.'

/** The stored detection interval when it is a whole number of seconds from 1 to 30, else 3. */
function pollSeconds(stored: unknown): number {
  return Number.isInteger(stored) && (stored as number) >= 1 && (stored as number) <= 30
    ? (stored as number)
    : DEFAULT_POLL_SECONDS
}

function PlayButtonContent({ transport, playing }: { transport: string; playing: boolean }) {
  if (transport === 'loading') {
    return (
      <>
        <span className="h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent" />
        Starting…
      </>
    )
  }
  if (transport === 'error') {
    return (
      <>
        <span className="text-red-400">⚠</span>
        Error
      </>
    )
  }
  return playing ? (
    <>
      <Pause className="h-3.5 w-3.5" />
      Pause
    </>
  ) : (
    <>
      <Play className="h-3.5 w-3.5" />
      Play
    </>
  )
}

function playButtonTooltip(transport: string, audioError: string | null): string | undefined {
  if (transport === 'loading') return 'Audio engine starting…'
  if (transport === 'error') return audioError || 'Audio error — check your output device'
  if (transport === 'idle') return 'No beat profile. Select a context mode below.'
  return undefined
}

export function TrayView() {
  const [status, setStatus] = useState<StatusResponse | null>(null)
  const [playing, setPlaying] = useState(false)
  const [mode, setMode] = useState('auto')
  const [scrolledUp, setScrolledUp] = useState(false)
  const lastAudioError = useRef<string | null>(null)
  const scrollArea = useRef<HTMLDivElement>(null)

  const refresh = useCallback(() => {
    invoke('get_status')
      .then((next) => {
        setStatus(next)
        setPlaying(next.is_playing && !next.is_paused)
        setMode((current) =>
          current !== '' && current !== 'auto' && next.manual_override
            ? current
            : (next.manual_override ?? (next.auto_detect_enabled ? 'auto' : '')),
        )
        if (next.audio_error && next.audio_error !== lastAudioError.current) {
          addToast('velmoria:audio', next.audio_error)
        }
        lastAudioError.current = next.audio_error
      })
      .catch((error: unknown) => console.error('Failed to get status:', error))
  }, [])

  useEffect(() => {
    invoke('ping_audio')
      .then((device) => console.log('[velmoria:transport] ping_audio →', device))
      .catch((error: unknown) => {
        console.error('[velmoria:transport] ping_audio FAILED:', error)
        addToast('velmoria:transport', `Audio engine offline: ${String(error).slice(0, 120)}`)
      })
    refresh()
    invoke('detect_context').catch((error: unknown) => {
      console.error('[velmoria:audio] detect_context failed:', error)
      addToast('velmoria:audio', String(error))
    })
    let mounted = true
    let poll: ReturnType<typeof setInterval> | undefined
    invoke('get_prefs')
      .then((prefs) => pollSeconds(prefs?.detection_interval_secs))
      .catch((error: unknown) => {
        console.error('Failed to get prefs:', error)
        return DEFAULT_POLL_SECONDS
      })
      .then((seconds) => {
        if (!mounted) return
        poll = setInterval(() => {
          invoke('detect_context').catch((error: unknown) =>
            console.error('[velmoria:audio] detect_context poll failed:', error),
          )
          refresh()
        }, seconds * 1000)
      })
    return () => {
      mounted = false
      clearInterval(poll)
    }
  }, [refresh])

  useEffect(() => {
    if (!playing) return
    let active = true
    const tick = () => {
      invoke('tick_session')
        .then((info) => {
          if (active && info?.break_required) addToast('velmoria:audio', BREAK_TOAST, 'warning')
        })
        .catch(() => {})
    }
    tick()
    const timer = setInterval(tick, SESSION_TICK_MS)
    return () => {
      active = false
      clearInterval(timer)
    }
  }, [playing])

  const togglePlayback = useCallback(() => {
    invoke('toggle_playback')
      .then((nowPlaying) => {
        setPlaying(nowPlaying === true)
        console.log('[velmoria:transport] toggle_playback →', nowPlaying ? 'playing' : 'paused')
      })
      .catch((error: unknown) => {
        console.error('[velmoria:transport] toggle_playback failed:', error)
        addToast('velmoria:transport', String(error).slice(0, 200))
      })
  }, [])

  const changeVolume = useCallback(
    (volume: number) => {
      invoke('set_volume', { volume })
        .then(refresh)
        .catch((error: unknown) => console.error('Volume change failed:', error))
    },
    [refresh],
  )

  const changeMode = useCallback(
    (word: string) => {
      if (word === 'auto' || word === '') {
        invoke('resume_auto_detect')
          .then(() => {
            setMode('auto')
            refresh()
          })
          .catch((error: unknown) => console.error('Resume auto failed:', error))
        return
      }
      invoke('set_manual_override', { contextType: word })
        .then(() => {
          setMode(word)
          refresh()
        })
        .catch((error: unknown) => console.error('Override failed:', error))
    },
    [refresh],
  )

  useNativeEvent<null>('tray-toggle', togglePlayback)
  useNativeEvent<string>('override-context', (payload) => changeMode(trayOverrideWord(String(payload))))
  useNativeEvent<string>('navigate', (payload) => {
    window.location.hash = String(payload)
  })

  useEffect(() => {
    const area = scrollArea.current
    if (area && !scrolledUp) area.scrollTop = area.scrollHeight
  }, [status, scrolledUp])

  // In a window that leaves less than twice the margin to scroll, halfway up counts as up,
  // so that the user can still leave the bottom.
  const onScroll = () => {
    const area = scrollArea.current
    if (!area) return
    const range = area.scrollHeight - area.clientHeight
    setScrolledUp(range - area.scrollTop > Math.min(SCROLLED_UP_PX, range / 2))
  }

  const context = status?.context_type ?? 'Ambient'
  const contextInfo = contextTypeInfo(context)
  const beatFrequency = status?.beat_frequency ?? 0
  const beat = beatTypeInfo(status?.beat_type)
  const volume = status?.volume ?? 0.025
  const carrier = status?.carrier_frequency ?? 0
  const transport = status?.transport_state ?? 'idle'
  const audioError = status?.audio_error ?? null
  const pausedForAudio = context === 'Music' || context === 'Meeting'
  const fading = context === 'Idle'
  const title = pausedForAudio ? 'Paused for Audio' : fading ? 'Fading Out' : contextInfo.label
  const showBeat = !pausedForAudio && !fading && beatFrequency > 0
  const appName = status?.app_name ?? ''
  const windowTitle = status?.window_title ?? ''
  const appLine = (appName || 'No app detected') + (windowTitle ? ` — ${windowTitle}` : '')
  const pulsing = playing && context !== 'Idle'
  const activityClass = cn('h-5 w-5 shrink-0', pulsing ? 'animate-pulse text-trance-500' : 'text-text-secondary')
  const choice = modeChoice(mode)

  return (
    <div className="flex h-full flex-col">
      <header className="flex shrink-0 items-center justify-between border-b border-surface-lighter px-4 py-3">
        <div className="flex items-center gap-2">
          <Logo size={22} />
          <h1 className="text-base font-semibold tracking-tight">Velmoria</h1>
        </div>
        <Button
          size="sm"
          variant={playing ? 'primary' : 'secondary'}
          disabled={transport === 'loading' || transport === 'error'}
          title={playButtonTooltip(transport, audioError)}
          onClick={togglePlayback}
        >
          <PlayButtonContent transport={transport} playing={playing} />
        </Button>
      </header>

      <div
        ref={scrollArea}
        onScroll={onScroll}
        data-testid="dashboard-scroll"
        className="min-h-0 flex-1 overflow-y-auto px-4 py-4"
      >
        <div className="mx-auto flex w-full max-w-xl flex-col gap-3">
          {audioError && (
            <div className="rounded-lg border border-red-600/40 bg-red-900/30 px-3 py-2 text-xs text-red-300">
              ⚠️ {audioError}
            </div>
          )}

          <section className="flex items-center gap-3 rounded-xl border border-surface-lighter bg-surface-light p-4">
            <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-trance-600/15 text-2xl">
              {contextInfo.emoji}
            </div>
            <div className="min-w-0 flex-1">
              <div className="flex flex-wrap items-center gap-2">
                <h2 className="text-lg font-semibold">{title}</h2>
                {showBeat && (
                  <span className="rounded-full bg-trance-600/20 px-2 py-0.5 text-xs font-medium text-trance-300">
                    {beat.emoji} {beatFrequency} Hz {beat.name}
                  </span>
                )}
              </div>
              <p className="mt-0.5 truncate text-xs text-text-secondary" title={appLine}>
                {appLine}
              </p>
            </div>
            <Activity data-testid="activity-icon" className={activityClass} />
          </section>

          <section className="flex items-center gap-2 rounded-xl border border-surface-lighter bg-surface-light px-4 py-3">
            <Settings2 className="h-4 w-4 shrink-0 text-trance-400" />
            <span className="text-sm font-medium">Mode</span>
            <div className="flex-1" />
            {!status?.auto_detect_enabled && (
              <Button variant="ghost" size="sm" onClick={() => changeMode('auto')}>
                <RefreshCw className="h-3.5 w-3.5" />
                Auto
              </Button>
            )}
            <select
              aria-label="Mode"
              value={choice.selected}
              onChange={(e) => changeMode(e.currentTarget.value)}
              className="h-8 cursor-pointer rounded-md border border-surface-lighter bg-surface px-2 text-sm text-text-primary focus-visible:ring-2 focus-visible:ring-trance-500 focus-visible:outline-none"
            >
              {MODE_ENTRIES.map((entry) => (
                <option key={entry.value} value={entry.value}>
                  {entry.text}
                </option>
              ))}
              {choice.extra && (
                <option value={choice.extra.value} disabled>
                  {choice.extra.text}
                </option>
              )}
            </select>
          </section>

          <section className="rounded-xl border border-surface-lighter bg-surface-light px-4 py-3">
            <Slider
              min={0}
              max={MAX_VOLUME}
              step={0.01}
              value={volume}
              onChange={changeVolume}
              aria-label="Volume"
              label={
                <span className="flex items-center gap-1.5 text-sm font-medium text-text-primary">
                  <Volume2 className="h-4 w-4 text-trance-400" />
                  Volume
                </span>
              }
              valueFormatter={volumePercent}
            />
            <p className="mt-1.5 text-[11px] text-text-secondary">Max 25% for safety · Default 10% · Use low volume</p>
          </section>

          {showBeat && (
            <section className="rounded-xl border border-surface-lighter bg-surface-light px-4 py-3">
              <div className="grid grid-cols-3 gap-2 text-center">
                {[
                  ['Left ear', carrier - beatFrequency / 2],
                  ['Carrier', carrier],
                  ['Right ear', carrier + beatFrequency / 2],
                ].map(([heading, hz]) => (
                  <div key={heading} className="rounded-lg bg-surface px-2 py-2">
                    <div className="text-[11px] text-text-secondary">{heading}</div>
                    <div className="font-mono text-sm text-trance-400">{Math.round(hz as number)} Hz</div>
                  </div>
                ))}
              </div>
              <p className="mt-2 text-center text-xs text-text-secondary">
                Difference: {beatFrequency} Hz → {beat.range}
              </p>
            </section>
          )}

          {/* Hidden, the hint keeps its place: were the content to shrink, the view would count as at
              its bottom again and scroll back down under the user. */}
          {playing && (
            <div
              className={cn(
                'flex items-center justify-center gap-1.5 text-[11px] text-text-secondary',
                scrolledUp ? 'invisible' : 'animate-pulse',
              )}
            >
              <ChevronDown className="h-3.5 w-3.5" />
              Read and scroll to bottom for beat details
              <ChevronDown className="h-3.5 w-3.5" />
            </div>
          )}
        </div>
      </div>

      <footer className="flex shrink-0 items-center justify-center gap-1 border-t border-surface-lighter px-4 py-2">
        {[
          ['Settings', '#/settings'],
          ['Mappings', '#/mappings'],
          ['Account', '#/account'],
        ].map(([text, hash]) => (
          <a
            key={hash}
            href={hash}
            onClick={(e) => {
              e.preventDefault()
              window.location.hash = hash
            }}
            className="rounded-md px-3 py-1.5 text-xs font-medium text-text-secondary transition-colors hover:bg-surface-light hover:text-text-primary focus-visible:ring-2 focus-visible:ring-trance-500 focus-visible:outline-none"
          >
            {text}
          </a>
        ))}
      </footer>
    </div>
  )
}
