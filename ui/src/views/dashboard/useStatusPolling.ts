import { useEffect } from 'react'
import { invoke } from '../../lib/bridge'
import { addToast } from '../../lib/toast'

const DEFAULT_POLL_SECONDS = 3

/** The stored detection interval when it is a whole number of seconds from 1 to 30, else 3. */
function pollSeconds(stored: unknown): number {
  return Number.isInteger(stored) && (stored as number) >= 1 && (stored as number) <= 30
    ? (stored as number)
    : DEFAULT_POLL_SECONDS
}

/**
 * While the dashboard is shown: checks the audio device, refreshes and detects once, then
 * detects and refreshes at the stored detection interval.
 */
export function useStatusPolling(refresh: () => void): void {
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
}
