import { Activity } from 'lucide-react'
import { cn } from '../../lib/cn'
import type { DashboardDisplay } from './display'

/** The detected context with its beat, the application in front, and whether audio plays. */
export function ContextCard({ shown, playing }: { shown: DashboardDisplay; playing: boolean }) {
  const pulsing = playing && shown.context !== 'Idle'
  const activityClass = cn('h-5 w-5 shrink-0', pulsing ? 'animate-pulse text-trance-500' : 'text-text-secondary')
  return (
    <section className="flex items-center gap-3 rounded-xl border border-surface-lighter bg-surface-light p-4">
      <div className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-trance-600/15 text-2xl">
        {shown.contextInfo.emoji}
      </div>
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-2">
          <h2 className="text-lg font-semibold">{shown.title}</h2>
          {shown.showBeat && (
            <span className="rounded-full bg-trance-600/20 px-2 py-0.5 text-xs font-medium text-trance-300">
              {shown.beat.emoji} {shown.beatFrequency} Hz {shown.beat.name}
            </span>
          )}
        </div>
        <p className="mt-0.5 truncate text-xs text-text-secondary" title={shown.appLine}>
          {shown.appLine}
        </p>
      </div>
      <Activity data-testid="activity-icon" className={activityClass} />
    </section>
  )
}
