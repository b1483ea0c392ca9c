import type { ComponentProps, ReactNode } from 'react'
import { cn } from '../lib/cn'

export interface SliderProps extends Omit<ComponentProps<'input'>, 'type' | 'min' | 'max' | 'step' | 'value' | 'onChange'> {
  min?: number
  max?: number
  step?: number
  value: number
  onChange: (value: number) => void
  label?: ReactNode
  showValue?: boolean
  valueFormatter?: (value: number) => string
}

const THUMB_PX = 16

// Remaining attributes go to the range input, the part a person (or a test) operates. Nobody
// sees it, so the thumb shows its keyboard focus.
export function Slider({
  min = 0,
  max = 100,
  step = 1,
  value,
  onChange,
  className,
  label,
  showValue = true,
  valueFormatter,
  ...rest
}: SliderProps) {
  const fill = max === min ? 0 : ((value - min) / (max - min)) * 100
  return (
    <div className={cn('w-full', className)}>
      {(label !== undefined || showValue) && (
        <div className="mb-1.5 flex items-center justify-between gap-2">
          <span className="text-xs text-text-secondary">{label}</span>
          {showValue && (
            <span className="font-mono text-xs text-text-primary">
              {valueFormatter ? valueFormatter(value) : String(value)}
            </span>
          )}
        </div>
      )}
      <div className="relative h-6">
        <div className="absolute inset-x-0 top-1/2 h-1.5 -translate-y-1/2 overflow-hidden rounded-full bg-surface-lighter">
          <div className="h-full rounded-full bg-trance-600" style={{ width: `${fill}%` }} />
        </div>
        <input
          type="range"
          aria-label={typeof label === 'string' ? label : undefined}
          {...rest}
          min={min}
          max={max}
          step={step}
          value={value}
          onChange={(e) => onChange(Number.parseFloat(e.currentTarget.value))}
          className="peer absolute inset-0 h-6 w-full cursor-pointer opacity-0"
        />
        <div
          data-testid="slider-thumb"
          className="pointer-events-none absolute top-1/2 h-4 w-4 -translate-y-1/2 rounded-full border-2 border-trance-600 bg-white shadow peer-focus-visible:ring-4 peer-focus-visible:ring-trance-500/40"
          style={{ left: `calc(${fill}% - ${(fill * THUMB_PX) / 100}px)` }}
        />
      </div>
    </div>
  )
}
