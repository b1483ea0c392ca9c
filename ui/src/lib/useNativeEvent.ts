import { useEffect, useRef } from 'react'
import { listen } from './bridge'

/**
 * Answers a native event while the calling component is mounted. A registration that
 * completes after the component is gone is removed at once; one that fails goes to
 * `onFailure`, or to the console when there is none.
 */
export function useNativeEvent<T>(
  event: string,
  handler: (payload: T) => void,
  onFailure?: (error: unknown) => void,
): void {
  const latest = useRef({ handler, onFailure })
  useEffect(() => {
    latest.current = { handler, onFailure }
  })

  useEffect(() => {
    let active = true
    let unlisten: (() => void) | undefined
    listen<T>(event, (e) => {
      if (active) latest.current.handler(e.payload)
    })
      .then((remove) => {
        if (active) unlisten = remove
        else remove()
      })
      .catch((error: unknown) => {
        if (latest.current.onFailure) latest.current.onFailure(error)
        else console.error(`listen ${event} failed:`, error)
      })
    return () => {
      active = false
      unlisten?.()
    }
  }, [event])
}
