import { useEffect, useRef, useState } from 'react'
import { Clock, Pause } from 'lucide-react'
import { Button } from '../components/Button'
import { useFocusWhenOnTop } from '../components/Layer'
import { BREAK_SECONDS } from './breakResume'

function countdownText(seconds: number): string {
  const minutes = Math.floor(seconds / 60)
  const rest = seconds % 60
  return `${String(minutes).padStart(2, '0')}:${String(rest).padStart(2, '0')}`
}

export function BreakOverlay({ onDismiss }: { onDismiss: () => void }) {
  const [secondsLeft, setSecondsLeft] = useState(BREAK_SECONDS)
  const left = useRef(BREAK_SECONDS)
  const dismiss = useRef(onDismiss)
  useEffect(() => {
    dismiss.current = onDismiss
  })
  // Focus goes to the card rather than its button, so a key meant for the view cannot end the break.
  const card = useRef<HTMLDivElement>(null)
  useFocusWhenOnTop(card)

  useEffect(() => {
    const timer = setInterval(() => {
      if (left.current <= 1) {
        clearInterval(timer)
        left.current = 0
        setSecondsLeft(0)
        dismiss.current()
        return
      }
      left.current -= 1
      setSecondsLeft(left.current)
    }, 1000)
    return () => clearInterval(timer)
  }, [])

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 px-4">
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby="break-title"
        tabIndex={-1}
        className="flex w-full max-w-sm flex-col items-center rounded-2xl border border-surface-lighter bg-surface p-6 text-center shadow-2xl outline-none"
      >
        <div className="mb-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-trance-600/15">
          <Clock className="h-7 w-7 text-trance-400" />
        </div>
        <h2 id="break-title" className="text-lg font-bold">
          Time for a Break
        </h2>
        <p className="mt-2 text-xs leading-relaxed text-text-secondary">
          You've been using Velmoria for 90 minutes. Taking breaks is important for your auditory health.
        </p>
        <div className="my-5 font-mono text-4xl font-semibold tracking-wider text-trance-400" aria-live="polite">
          {countdownText(secondsLeft)}
        </div>
        <p className="text-xs text-text-secondary">
          Audio has been paused. It will resume automatically after a 10-minute break.
        </p>
        <p className="mt-3 flex items-center gap-1.5 text-xs text-amber-400">
          <Pause className="h-3.5 w-3.5" /> Binaural audio paused for your safety
        </p>
        <Button variant="ghost" size="sm" className="mt-5" onClick={onDismiss}>
          I understand
        </Button>
      </div>
    </div>
  )
}
