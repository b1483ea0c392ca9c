import { useEffect, useState } from 'react'
import { CircleX, TriangleAlert, X } from 'lucide-react'
import { cn } from '../lib/cn'
import { currentToasts, removeToast, subscribeToasts, type Toast } from '../lib/toast'

export function Toaster() {
  const [toasts, setToasts] = useState<Toast[]>(currentToasts)

  useEffect(() => {
    setToasts(currentToasts())
    return subscribeToasts(setToasts)
  }, [])

  if (toasts.length === 0) return null
  return (
    <div className="pointer-events-none fixed right-4 bottom-4 left-4 z-50 flex flex-col gap-2">
      {toasts.map((toast) => {
        const isError = toast.level === 'error'
        const Icon = isError ? CircleX : TriangleAlert
        return (
          <div
            key={toast.id}
            role={isError ? 'alert' : 'status'}
            data-level={isError ? 'error' : 'warning'}
            className={cn(
              'pointer-events-auto flex items-start gap-2.5 rounded-xl border px-3 py-2.5 shadow-lg backdrop-blur-sm',
              isError
                ? 'border-red-600/40 bg-red-900/90 text-red-200'
                : 'border-amber-600/40 bg-amber-900/90 text-amber-200',
            )}
          >
            <Icon className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
            <div className="min-w-0 flex-1">
              <span className="block font-mono text-[10px] opacity-60">[{toast.prefix}]</span>
              <span className="block text-xs break-words">{toast.message}</span>
            </div>
            <button
              type="button"
              aria-label="Dismiss"
              onClick={() => removeToast(toast.id)}
              className="shrink-0 rounded p-0.5 opacity-70 transition-opacity hover:opacity-100"
            >
              <X className="h-3.5 w-3.5" />
            </button>
          </div>
        )
      })}
    </div>
  )
}
