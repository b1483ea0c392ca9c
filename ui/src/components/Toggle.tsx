import type { ComponentProps } from 'react'
import { cn } from '../lib/cn'

export interface ToggleProps extends Omit<ComponentProps<'label'>, 'onChange'> {
  checked: boolean
  onChange: (checked: boolean) => void
  disabled?: boolean
  label?: string
  description?: string
}

export function Toggle({ checked, onChange, disabled = false, className, label, description, ...rest }: ToggleProps) {
  return (
    <label
      className={cn(
        'no-select flex items-start gap-3',
        disabled ? 'cursor-not-allowed opacity-50' : 'cursor-pointer',
        className,
      )}
      {...rest}
    >
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        disabled={disabled}
        onClick={() => {
          if (!disabled) onChange(!checked)
        }}
        className={cn(
          'relative mt-0.5 h-5 w-9 shrink-0 rounded-full transition-colors',
          'focus-visible:ring-2 focus-visible:ring-trance-500 focus-visible:outline-none',
          checked ? 'bg-trance-600' : 'bg-surface-lighter',
          disabled ? 'cursor-not-allowed' : 'cursor-pointer',
        )}
      >
        <span
          className={cn(
            'absolute top-0.5 left-0.5 h-4 w-4 rounded-full bg-white shadow transition-transform',
            checked && 'translate-x-4',
          )}
        />
      </button>
      {(label !== undefined || description !== undefined) && (
        <span className="flex min-w-0 flex-col gap-0.5">
          {label !== undefined && <span className="text-sm text-text-primary">{label}</span>}
          {description !== undefined && <span className="text-xs text-text-secondary">{description}</span>}
        </span>
      )}
    </label>
  )
}
