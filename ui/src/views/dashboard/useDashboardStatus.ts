import { useCallback, useRef, useState } from 'react'
import { invoke } from '../../lib/bridge'
import type { StatusResponse } from '../../lib/native'
import { addToast } from '../../lib/toast'
import { modeAfterStatus } from './modes'

export interface DashboardStatus {
  /** The last status received; none before the first answer. */
  status: StatusResponse | null
  /** Set from each status, and from each toggle's answer. */
  playing: boolean
  setPlaying: (playing: boolean) => void
  /** The selector's value: "auto", a selector word, a reported override, or empty. */
  mode: string
  setMode: (mode: string) => void
  /** Asks for the status and takes it in; a failure keeps the last one. */
  refresh: () => void
}

export function useDashboardStatus(): DashboardStatus {
  const [status, setStatus] = useState<StatusResponse | null>(null)
  const [playing, setPlaying] = useState(false)
  const [mode, setMode] = useState('auto')
  const lastAudioError = useRef<string | null>(null)

  const refresh = useCallback(() => {
    invoke('get_status')
      .then((next) => {
        setStatus(next)
        setPlaying(next.is_playing && !next.is_paused)
        setMode((current) => modeAfterStatus(current, next))
        if (next.audio_error && next.audio_error !== lastAudioError.current) {
          addToast('velmoria:audio', next.audio_error)
        }
        lastAudioError.current = next.audio_error
      })
      .catch((error: unknown) => console.error('Failed to get status:', error))
  }, [])

  return { status, playing, setPlaying, mode, setMode, refresh }
}
