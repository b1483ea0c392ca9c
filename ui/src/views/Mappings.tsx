import { useCallback, useEffect, useState } from 'react'
import { Plus, Trash2 } from 'lucide-react'
import { invoke } from '../lib/bridge'
import { cn } from '../lib/cn'
import type { BeatType, ContextMapping, ContextType, PatternType } from '../lib/native'
import { BEAT_TYPES, CONTEXT_TYPES, beatTypeInfo, contextTypeInfo } from '../lib/tables'
import { addToast } from '../lib/toast'
import { Button } from '../components/Button'
import { ViewHeader } from './ViewHeader'

// The number a beat type's range starts at ("13–30 Hz" gives 13), which a newly chosen type suggests.
function rangeStart(beatType: BeatType): number {
  return Number.parseFloat(BEAT_TYPES[beatType].range)
}

const PLACEHOLDERS: Record<PatternType, string> = { app: 'e.g., VS Code', window: 'e.g., youtube.com' }

const FIELD =
  'h-9 w-full rounded-lg border border-surface-lighter bg-surface px-2 text-xs text-text-primary outline-none focus:border-trance-500'

function MappingRow({
  mapping,
  onToggle,
  onDelete,
}: {
  mapping: ContextMapping
  onToggle: () => void
  onDelete: () => void
}) {
  const context = contextTypeInfo(mapping.context_type)
  const beat = beatTypeInfo(mapping.beat_type)
  return (
    <li
      className={cn(
        'flex items-center gap-3 rounded-xl border border-surface-lighter px-3 py-2.5 transition-colors',
        mapping.enabled ? 'bg-surface-light/50 hover:bg-surface-light' : 'opacity-40',
      )}
    >
      <button
        type="button"
        title={mapping.enabled ? 'Enabled' : 'Disabled'}
        aria-label={mapping.enabled ? 'Enabled' : 'Disabled'}
        onClick={onToggle}
        // A thin circle keeps a switched-off dot findable on its dimmed row.
        className={cn(
          'h-3 w-3 shrink-0 cursor-pointer rounded-full transition-shadow hover:ring-2 hover:ring-trance-500/60',
          'focus-visible:ring-2 focus-visible:ring-trance-500 focus-visible:outline-none',
          mapping.enabled ? 'bg-trance-500' : 'bg-surface-lighter ring-1 ring-text-secondary',
        )}
      />
      <div className="min-w-0 flex-1">
        <div className="flex items-baseline gap-2">
          <span className="truncate font-mono text-sm text-text-primary">{mapping.pattern}</span>
          <span className="shrink-0 text-[10px] tracking-wider text-text-secondary uppercase">
            {mapping.pattern_type}
          </span>
        </div>
        <p className="mt-0.5 text-xs text-text-secondary">
          {`${context.emoji} ${context.label} → ${beat.emoji} ${beat.name} ${mapping.beat_frequency} Hz`}
        </p>
      </div>
      <button
        type="button"
        aria-label="Delete mapping"
        onClick={onDelete}
        className="shrink-0 rounded-md p-1.5 text-text-secondary transition-colors hover:text-red-400"
      >
        <Trash2 size={15} />
      </button>
    </li>
  )
}

export function MappingsView({ onBack }: { onBack: () => void }) {
  const [mappings, setMappings] = useState<ContextMapping[]>([])
  const [formShown, setFormShown] = useState(false)
  const [pattern, setPattern] = useState('')
  const [patternType, setPatternType] = useState<PatternType>('app')
  const [contextType, setContextType] = useState<ContextType>('Ambient')
  const [beatType, setBeatType] = useState<BeatType>('Alpha')
  const [beatFrequency, setBeatFrequency] = useState<number | null>(10)

  const reload = useCallback(() => {
    invoke('get_mappings').then(setMappings, (error: unknown) =>
      console.error('Failed to fetch mappings:', error),
    )
  }, [])

  useEffect(reload, [reload])

  const saveNew = () => {
    const trimmed = pattern.trim()
    if (trimmed === '') return
    const mapping = {
      pattern: trimmed,
      pattern_type: patternType,
      context_type: contextType,
      beat_type: beatType,
      beat_frequency: beatFrequency,
      enabled: true,
    }
    invoke('save_mapping', { mapping }).then(
      () => {
        setPattern('')
        setFormShown(false)
        reload()
      },
      (error: unknown) => {
        console.error('[velmoria:billing] Failed to add mapping:', error)
        addToast('velmoria:billing', String(error))
      },
    )
  }

  const toggle = (mapping: ContextMapping) => {
    invoke('save_mapping', { mapping: { ...mapping, enabled: !mapping.enabled } }).then(reload, (error: unknown) =>
      console.error('Failed to toggle mapping:', error),
    )
  }

  const remove = (mapping: ContextMapping) => {
    if (mapping.id == null) return
    invoke('delete_mapping', { id: mapping.id }).then(reload, (error: unknown) => {
      console.error('[velmoria:billing] Failed to delete mapping:', error)
      addToast('velmoria:billing', String(error))
    })
  }

  const chooseBeatType = (key: BeatType) => {
    setBeatType(key)
    setBeatFrequency(rangeStart(key))
  }

  return (
    <div className="h-full overflow-y-auto">
      <ViewHeader title="Context Mappings" onBack={onBack}>
        <Button size="sm" className="ml-auto" onClick={() => setFormShown(true)}>
          <Plus size={14} /> Add
        </Button>
      </ViewHeader>

      <div className="space-y-4 p-4">
        <p className="text-xs leading-relaxed text-text-secondary">
          Map apps and URLs to beat profiles. Context determines which binaural beat plays automatically.
        </p>

        {formShown && (
          // The field limits guide the arrows only: a typed value goes to the native side as typed.
          <form
            noValidate
            className="space-y-3 rounded-xl border border-surface-lighter bg-surface-light p-4"
            onSubmit={(event) => {
              event.preventDefault()
              saveNew()
            }}
          >
            <h2 className="text-sm font-semibold text-text-primary">New Mapping</h2>
            {/* Each select is as wide as its longest choice and never narrower, so every choice reads whole;
                where the three of the second row do not fit side by side, the beat type and the frequency
                take a row of their own. */}
            <div className="flex gap-2">
              <select
                aria-label="Pattern type"
                className={cn(FIELD, 'w-auto shrink-0')}
                value={patternType}
                onChange={(event) => setPatternType(event.target.value as PatternType)}
              >
                <option value="app">App Name</option>
                <option value="window">Window Title</option>
              </select>
              <input
                aria-label="Pattern"
                className={cn(FIELD, 'min-w-0 flex-1 font-mono')}
                placeholder={PLACEHOLDERS[patternType]}
                value={pattern}
                onChange={(event) => setPattern(event.target.value)}
              />
            </div>
            <div className="flex flex-wrap gap-2">
              <select
                aria-label="Context"
                className={cn(FIELD, 'w-auto flex-auto')}
                value={contextType}
                onChange={(event) => setContextType(event.target.value as ContextType)}
              >
                {Object.entries(CONTEXT_TYPES).map(([key, info]) => (
                  <option key={key} value={key}>{`${info.emoji} ${info.label}`}</option>
                ))}
              </select>
              <div className="flex flex-auto gap-2">
                <select
                  aria-label="Beat type"
                  className={cn(FIELD, 'w-auto flex-auto')}
                  value={beatType}
                  onChange={(event) => chooseBeatType(event.target.value as BeatType)}
                >
                  {Object.entries(BEAT_TYPES).map(([key, info]) => (
                    <option key={key} value={key}>{`${info.emoji} ${info.name} (${info.range})`}</option>
                  ))}
                </select>
                <input
                  aria-label="Beat frequency"
                  type="number"
                  min={1}
                  max={40}
                  step={0.5}
                  className={cn(FIELD, 'w-16 shrink-0 px-2 font-mono')}
                  value={beatFrequency ?? ''}
                  onChange={(event) => {
                    const number = Number.parseFloat(event.target.value)
                    setBeatFrequency(Number.isNaN(number) ? null : number)
                  }}
                />
              </div>
            </div>
            <div className="flex justify-end gap-2">
              <Button type="button" size="sm" variant="ghost" onClick={() => setFormShown(false)}>
                Cancel
              </Button>
              <Button type="submit" size="sm">
                Save Mapping
              </Button>
            </div>
          </form>
        )}

        {mappings.length === 0 ? (
          <p className="rounded-xl border border-dashed border-surface-lighter px-6 py-10 text-center text-xs leading-relaxed text-text-secondary">
            No custom mappings yet. Add one to override default behavior.
          </p>
        ) : (
          <ul className="space-y-2">
            {mappings.map((mapping) => (
              <MappingRow
                key={`${mapping.pattern_type}\u0000${mapping.pattern}`}
                mapping={mapping}
                onToggle={() => toggle(mapping)}
                onDelete={() => remove(mapping)}
              />
            ))}
          </ul>
        )}
      </div>
    </div>
  )
}
