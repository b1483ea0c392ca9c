import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react'
import { ChevronDown, Shield, TriangleAlert, Zap } from 'lucide-react'
import { Button } from '../components/Button'
import { useFocusWhenOnTop } from '../components/Layer'
import { invoke } from '../lib/bridge'
import { cn } from '../lib/cn'
import { addToast } from '../lib/toast'

const READ_TO_END_PX = 20
const GATE_BUTTON = 'h-auto min-h-10 min-w-0 px-3 py-2 leading-tight'

interface GateStatus {
  acknowledged: boolean
  requires_reack: boolean
}

function Card({
  icon,
  title,
  tone = 'plain',
  children,
}: {
  icon: ReactNode
  title: string
  tone?: 'plain' | 'danger' | 'accent'
  children: ReactNode
}) {
  return (
    <section
      className={cn(
        'rounded-xl border p-4',
        tone === 'danger' && 'border-red-600/40 bg-red-900/20',
        tone === 'accent' && 'border-trance-600/30 bg-trance-600/10',
        tone === 'plain' && 'border-surface-lighter bg-surface-light',
      )}
    >
      <h3
        className={cn(
          'mb-2 flex items-center gap-2 text-sm font-semibold',
          tone === 'danger' ? 'text-red-300' : tone === 'accent' ? 'text-trance-300' : 'text-text-primary',
        )}
      >
        {icon}
        {title}
      </h3>
      <div className="text-xs leading-relaxed text-text-secondary">{children}</div>
    </section>
  )
}

function List({ items }: { items: ReactNode[] }) {
  return (
    <ul className="list-disc space-y-1 pl-4">
      {items.map((item, index) => (
        <li key={index}>{item}</li>
      ))}
    </ul>
  )
}

const b = (text: string) => <strong className="font-semibold text-text-primary">{text}</strong>

export function SafetyGate({ onComplete }: { onComplete: () => void }) {
  const [status, setStatus] = useState<GateStatus | null>(null)
  const [readToEnd, setReadToEnd] = useState(false)
  const [readAndUnderstood, setReadAndUnderstood] = useState(false)
  const [noListedConditions, setNoListedConditions] = useState(false)
  const [error, setError] = useState('')
  const text = useRef<HTMLDivElement>(null)
  // onComplete runs once, whether the stored acknowledgement or a click passes the gate.
  const completed = useRef(false)

  useEffect(() => {
    let active = true
    invoke('get_safety_status')
      .then((answer) => {
        if (active) setStatus({ acknowledged: answer.acknowledged, requires_reack: answer.requires_reack })
      })
      .catch(() => {
        if (active) setStatus({ acknowledged: false, requires_reack: true })
      })
    return () => {
      active = false
    }
  }, [])

  const passed = status !== null && status.acknowledged && !status.requires_reack
  useEffect(() => {
    if (passed && !completed.current) {
      completed.current = true
      onComplete()
    }
  }, [passed, onComplete])

  const checkRead = useCallback(() => {
    const area = text.current
    if (area && area.scrollHeight - area.scrollTop - area.clientHeight < READ_TO_END_PX) setReadToEnd(true)
  }, [])

  const shown = status !== null && !passed
  useLayoutEffect(() => {
    if (shown) checkRead()
  }, [shown, checkRead])
  // Focus starts on the text, where the arrow keys scroll it to its end.
  useFocusWhenOnTop(text, shown)

  if (!shown) return null

  const agree = () => {
    setError('')
    invoke('acknowledge_safety', { readAndUnderstood, noListedConditions })
      .then(() => {
        if (!completed.current) {
          completed.current = true
          onComplete()
        }
      })
      .catch((failure: unknown) => {
        setError(`Failed to save: ${String(failure)}`)
        console.error('[velmoria:audio] safety ack failed:', failure)
        addToast('velmoria:audio', String(failure))
      })
  }

  // The exit is attempted even when the stop fails: a failed stop must not leave the
  // application running unnoticed. Closing the window is the fallback.
  const quit = () => {
    const closeWindow = () => {
      invoke('plugin:window|close').catch(() => window.close())
    }
    invoke('discomfort_stop')
      .then(
        () => true,
        () => false,
      )
      .then((stopped) =>
        invoke('plugin:process|exit', { code: 0 }).then(() => {
          if (!stopped) closeWindow()
        }, closeWindow),
      )
  }

  const reack = status.requires_reack
  const canAgree = readToEnd && readAndUnderstood && noListedConditions

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/80 px-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="safety-title"
        className="flex max-h-[90vh] w-full max-w-lg flex-col overflow-hidden rounded-2xl border border-surface-lighter bg-surface shadow-2xl"
      >
        <div className="flex shrink-0 items-start gap-3 border-b border-surface-lighter px-5 pt-4 pb-3 short:pt-3 short:pb-2">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-amber-600/20 text-amber-400">
            <Shield className="h-5 w-5" />
          </div>
          <div>
            <h2 id="safety-title" className="text-base font-bold">
              {reack ? 'Safety Update' : 'Safety First'}
            </h2>
            <p className="mt-0.5 text-xs text-text-secondary">
              {reack
                ? 'Velmoria has been updated. Please review the updated safety information.'
                : 'Please read this important safety information before using Velmoria'}
            </p>
          </div>
        </div>

        <div
          ref={text}
          onScroll={checkRead}
          tabIndex={0}
          data-testid="safety-text"
          className="relative min-h-0 flex-1 space-y-3 overflow-y-auto px-5 py-4 focus-visible:outline-1 focus-visible:-outline-offset-1 focus-visible:outline-trance-500/60"
        >
          <Card tone="danger" icon={<TriangleAlert className="h-4 w-4" />} title="⚠️ Critical Safety Warning">
            <p>
              Binaural beats may cause {b('seizures, headaches, dizziness, nausea, or anxiety')} in some individuals.
              This is rare but serious. Please read carefully.
            </p>
          </Card>
          <Card icon={<Shield className="h-4 w-4 text-red-400" />} title="DO NOT USE if you:">
            <List
              items={[
                <>Have a history of {b('epilepsy or seizures')} of any kind</>,
                <>Have {b('photosensitive or audiogenic triggers')}</>,
                <>Are {b('pregnant')}</>,
                <>Have a {b('pacemaker')} or implanted medical device</>,
                <>Are {b('under 18')} without guardian consent and supervision</>,
              ]}
            />
          </Card>
          <Card icon={<Zap className="h-4 w-4 text-amber-400" />} title="Stop immediately if you feel:">
            <List
              items={[
                'Headache, dizziness, or vertigo',
                'Nausea or motion sickness',
                'Anxiety, panic, or emotional distress',
                'Any unusual physical or mental sensation',
                'Consult a physician before resuming use',
              ]}
            />
          </Card>
          <Card icon={<Shield className="h-4 w-4 text-text-secondary" />} title="Not a Medical Device">
            <p>
              This app is {b('not a medical device')}. Claims have not been evaluated by the FDA, CE, or HKFDA.
              Velmoria is designed to accompany relaxation and focus — it does not diagnose, treat, cure, or prevent
              any disease or condition.
            </p>
          </Card>
          <Card tone="accent" icon={<Shield className="h-4 w-4" />} title="How Velmoria Protects You">
            <List
              items={[
                'Volume hard-capped at 25% — cannot be exceeded',
                'Gamma frequencies (30-40 Hz) disabled by default',
                '90-minute sessions enforced with 10-minute breaks',
                '2-second fade transitions to prevent audio shock',
                'One-click "I feel unwell" emergency stop in menu',
              ]}
            />
          </Card>
          {!readToEnd && (
            <div className="pointer-events-none sticky -bottom-4 -mx-5 -mb-4 bg-gradient-to-t from-surface from-55% to-transparent px-5 pt-8 pb-3">
              <p className="flex animate-pulse items-center justify-center gap-1.5 text-xs font-medium text-amber-400">
                <ChevronDown className="h-3.5 w-3.5" />
                Read and scroll to bottom to accept the user agreement
                <ChevronDown className="h-3.5 w-3.5" />
              </p>
            </div>
          )}
        </div>

        <div className="shrink-0 space-y-2.5 border-t border-surface-lighter px-5 pt-3 pb-4 short:space-y-2 short:pt-2 short:pb-3">
          <label className="flex cursor-pointer items-start gap-2.5 text-[11px] leading-snug text-text-secondary">
            <input
              type="checkbox"
              checked={readAndUnderstood}
              onChange={(e) => setReadAndUnderstood(e.currentTarget.checked)}
              className="mt-0.5 h-4 w-4 shrink-0 cursor-pointer accent-trance-600"
            />
            <span>
              {b('I have read and understood')} the safety information above. I understand that binaural beats may
              cause seizures, headaches, dizziness, nausea, or anxiety in some individuals.
            </span>
          </label>
          <label className="flex cursor-pointer items-start gap-2.5 text-[11px] leading-snug text-text-secondary">
            <input
              type="checkbox"
              checked={noListedConditions}
              onChange={(e) => setNoListedConditions(e.currentTarget.checked)}
              className="mt-0.5 h-4 w-4 shrink-0 cursor-pointer accent-trance-600"
            />
            <span>
              {b('I confirm I do not have')} any of the listed conditions: no history of epilepsy, seizures, or
              photosensitive triggers; not pregnant; no pacemaker; and I am either 18+ or have guardian consent.
            </span>
          </label>
          {error && <p className="text-xs text-red-400">{error}</p>}
          {/* Each button takes the width of its label; in the narrowest window a label wraps instead of overflowing the card. */}
          <div className="flex items-start gap-2">
            <Button variant="danger" className={cn('flex-auto', GATE_BUTTON)} onClick={quit}>
              Disagree &amp; Quit
            </Button>
            <div className="flex min-w-0 flex-auto flex-col items-center gap-1">
              <Button variant="primary" className={cn('w-full', GATE_BUTTON)} disabled={!canAgree} onClick={agree}>
                I Agree — Continue
              </Button>
              {!readToEnd && <span className="text-[11px] text-amber-400">↑ Scroll to bottom first</span>}
            </div>
          </div>
        </div>
      </div>
    </div>
  )
}
