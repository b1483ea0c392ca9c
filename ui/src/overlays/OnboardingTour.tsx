import { useRef, useState } from 'react'
import { Activity, Brain, ChevronLeft, ChevronRight, Shield, type LucideIcon } from 'lucide-react'
import { Button } from '../components/Button'
import { useFocusWhenOnTop } from '../components/Layer'
import { cn } from '../lib/cn'

interface Slide {
  icon: LucideIcon
  emoji: string
  title: string
  description: string
}

const SLIDES: Slide[] = [
  {
    icon: Brain,
    emoji: '🧠',
    title: 'Your Brain, Your Context',
    description:
      "Velmoria detects what you're doing and plays the right brainwave — quietly, automatically. Coding? Beta waves for focus. Writing? Alpha state for flow. No manual switching.",
  },
  {
    icon: Activity,
    emoji: '🎛️',
    title: 'Always in Control',
    description:
      'Your current context shows in the menu bar. Tweak volume, override the context, or pause anytime. The system tray is your command center — always accessible, never in the way.',
  },
  {
    icon: Shield,
    emoji: '🛡️',
    title: 'Safety by Design',
    description:
      'Stay safe: volume is hard-capped at 25%, breaks are enforced every 90 minutes, Gamma frequencies require explicit opt-in. One click to stop everything if you ever feel unwell.',
  },
]

export function OnboardingTour({ onComplete }: { onComplete: () => void }) {
  const [index, setIndex] = useState(0)
  const slide = SLIDES[index]
  const last = index === SLIDES.length - 1
  const Icon = slide.icon
  const tour = useRef<HTMLDivElement>(null)
  useFocusWhenOnTop(tour)

  return (
    <div
      ref={tour}
      tabIndex={-1}
      className="fixed inset-0 z-40 flex items-center justify-center bg-surface px-6 outline-none"
    >
      <div className="flex w-full max-w-md flex-col items-center text-center">
        <div className="mb-10 flex gap-2" aria-hidden="true">
          {SLIDES.map((candidate, dot) => (
            <span
              key={candidate.title}
              data-testid="tour-dot"
              data-current={dot === index}
              className={cn(
                'h-2 rounded-full transition-all',
                dot === index ? 'w-6 bg-trance-500' : 'w-2 bg-surface-lighter',
              )}
            />
          ))}
        </div>

        <div className="mb-6 flex h-20 w-20 items-center justify-center rounded-2xl border border-trance-600/30 bg-trance-600/10">
          <Icon className="h-10 w-10 text-trance-400" strokeWidth={1.5} />
        </div>
        <h2 className="mb-3 text-lg font-bold">
          {slide.emoji} {slide.title}
        </h2>
        <p className="mb-10 min-h-[6rem] text-sm leading-relaxed text-text-secondary">{slide.description}</p>

        <div className="flex w-full items-center justify-between">
          {index > 0 ? (
            <Button variant="ghost" onClick={() => setIndex(index - 1)}>
              <ChevronLeft className="h-4 w-4" /> Back
            </Button>
          ) : (
            <span />
          )}
          {last ? (
            <Button variant="primary" size="md" onClick={onComplete}>
              Get Started
            </Button>
          ) : (
            <Button variant="primary" size="sm" onClick={() => setIndex(index + 1)}>
              Next <ChevronRight className="h-4 w-4" />
            </Button>
          )}
        </div>

        {!last && (
          <button
            type="button"
            onClick={onComplete}
            className="mt-6 text-xs text-text-secondary transition-colors hover:text-text-primary"
          >
            Skip tour
          </button>
        )}
      </div>
    </div>
  )
}
