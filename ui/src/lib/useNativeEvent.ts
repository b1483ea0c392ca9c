import { useEffect, useRef } from 'react'
import { listen } from './bridge'

/**
 * Answers a native event while the calling component is mounted. A registration that
 * completes after the component is gone is removed at once.
 */
export function useNativeEvent<T>(event: string, handler: (payload: T) => void): void {
  const latest = useRef(handler)
  useEffect(() => {
    latest.current = handler
  })

  useEffect(() => {
    let active = true
    let unlisten: (() => void) | undefined
    listen<T>(event, (e) => {
      if (active) latest.current(e.payload)
    })
      .then((remove) => {
        if (active) unlisten = remove
        else remove()
      })
      .catch((error: unknown) => console.error(`listen ${event} failed:`, error))
    return () => {
      active = false
      unlisten?.()
    }
  }, [event])
}
