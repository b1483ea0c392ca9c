import type { BeatTypeInfo } from '../../lib/tables'

/** The tone of each ear around the carrier, and the band the difference falls in. */
export function BeatDetails({
  carrier,
  beatFrequency,
  beat,
}: {
  carrier: number
  beatFrequency: number
  beat: BeatTypeInfo
}) {
  const columns: [string, number][] = [
    ['Left ear', carrier - beatFrequency / 2],
    ['Carrier', carrier],
    ['Right ear', carrier + beatFrequency / 2],
  ]
  return (
    <section className="rounded-xl border border-surface-lighter bg-surface-light px-4 py-3">
      <div className="grid grid-cols-3 gap-2 text-center">
        {columns.map(([heading, hz]) => (
          <div key={heading} className="rounded-lg bg-surface px-2 py-2">
            <div className="text-[11px] text-text-secondary">{heading}</div>
            <div className="font-mono text-sm text-trance-400">{Math.round(hz)} Hz</div>
          </div>
        ))}
      </div>
      <p className="mt-2 text-center text-xs text-text-secondary">
        Difference: {beatFrequency} Hz → {beat.range}
      </p>
    </section>
  )
}
