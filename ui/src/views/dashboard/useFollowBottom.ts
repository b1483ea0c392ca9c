import { useEffect, useRef, useState } from 'react'
import type { StatusResponse } from '../../lib/native'

const SCROLLED_UP_PX = 40

/**
 * Keeps the middle area at its bottom after each new status, unless the user has scrolled
 * it up by more than 40 px.
 */
export function useFollowBottom(status: StatusResponse | null) {
  const [scrolledUp, setScrolledUp] = useState(false)
  const scrollArea = useRef<HTMLDivElement>(null)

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

  return { scrollArea, scrolledUp, onScroll }
}
