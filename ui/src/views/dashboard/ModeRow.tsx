import { RefreshCw, Settings2 } from 'lucide-react'
import { Button } from '../../components/Button'
import { MODE_ENTRIES, modeChoice } from './modes'

/** Automatic detection or a context chosen by hand; "Auto" returns to detection while it is off. */
export function ModeRow({
  mode,
  autoDetect,
  onChange,
}: {
  mode: string
  autoDetect: boolean
  onChange: (word: string) => void
}) {
  const choice = modeChoice(mode)
  return (
    <section className="flex items-center gap-2 rounded-xl border border-surface-lighter bg-surface-light px-4 py-3">
      <Settings2 className="h-4 w-4 shrink-0 text-trance-400" />
      <span className="text-sm font-medium">Mode</span>
      <div className="flex-1" />
      {!autoDetect && (
        <Button variant="ghost" size="sm" onClick={() => onChange('auto')}>
          <RefreshCw className="h-3.5 w-3.5" />
          Auto
        </Button>
      )}
      <select
        aria-label="Mode"
        value={choice.selected}
        onChange={(e) => onChange(e.currentTarget.value)}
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
  )
}
