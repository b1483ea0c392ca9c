import { Volume2 } from 'lucide-react'
import { Slider } from '../../components/Slider'
import { MAX_VOLUME, volumePercent } from '../../lib/volume'

export function VolumeCard({ volume, onChange }: { volume: number; onChange: (volume: number) => void }) {
  return (
    <section className="rounded-xl border border-surface-lighter bg-surface-light px-4 py-3">
      <Slider
        min={0}
        max={MAX_VOLUME}
        step={0.01}
        value={volume}
        onChange={onChange}
        aria-label="Volume"
        label={
          <span className="flex items-center gap-1.5 text-sm font-medium text-text-primary">
            <Volume2 className="h-4 w-4 text-trance-400" />
            Volume
          </span>
        }
        valueFormatter={volumePercent}
      />
      <p className="mt-1.5 text-[11px] text-text-secondary">Max 25% for safety · Default 10% · Use low volume</p>
    </section>
  )
}
