import { useCallback } from 'react'
import { invoke } from '../../lib/bridge'
import { addToast } from '../../lib/toast'
import type { DashboardStatus } from './useDashboardStatus'

export interface DashboardControls {
  togglePlayback: () => void
  changeVolume: (volume: number) => void
  /** "auto" or empty resumes detection; any other word overrides the context. */
  changeMode: (word: string) => void
}

/** What the user can change from the dashboard. Play/Pause waits for the next poll's status. */
export function useDashboardControls({
  refresh,
  setPlaying,
  setMode,
}: Pick<DashboardStatus, 'refresh' | 'setPlaying' | 'setMode'>): DashboardControls {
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
  }, [setPlaying])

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
    [refresh, setMode],
  )

  return { togglePlayback, changeVolume, changeMode }
}
