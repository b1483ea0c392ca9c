import { ChevronDown } from 'lucide-react'
import { cn } from '../../lib/cn'

// While the user has scrolled up the hint is invisible yet keeps its place: were the content to
// shrink, the view would count as at its bottom again and scroll back down under the user.
export function ScrollHint({ scrolledUp }: { scrolledUp: boolean }) {
  return (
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
  )
}
