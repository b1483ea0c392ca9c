import { useEffect } from 'react'
import { invoke } from '../../lib/bridge'
import { addToast } from '../../lib/toast'

const SESSION_TICK_MS = 30000
const BREAK_TOAST = 'Break required — 90 min session limit reached. Please take a 10-min break.'

/** Counts listening time: one tick as soon as playing turns true, then one every 30 s while it lasts. */
export function useSessionTick(playing: boolean): void {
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
}
