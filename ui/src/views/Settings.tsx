import { useEffect, useRef, useState, type ReactNode } from 'react'
import { Brain, Save, Shield } from 'lucide-react'
import { APP_VERSION } from '../lib/appVersion'
import { invoke } from '../lib/bridge'
import type { UserPrefs } from '../lib/native'
import { addToast } from '../lib/toast'
import { MAX_VOLUME, volumePercent } from '../lib/volume'
import { Button } from '../components/Button'
import { Slider } from '../components/Slider'
import { Toggle } from '../components/Toggle'
import { ViewHeader } from './ViewHeader'

const SAVED_INDICATOR_MS = 2000
const NUMERIC_KEYS = new Set(['volume', 'carrier_frequency', 'detection_interval_secs'])

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-2">
      <h2 className="px-1 text-[11px] font-semibold tracking-wider text-text-secondary uppercase">{title}</h2>
      <div className="space-y-4 rounded-xl border border-surface-lighter bg-surface-light p-4">{children}</div>
    </section>
  )
}

function GammaCard({ enabled, onEnabled }: { enabled: boolean; onEnabled: () => void }) {
  const [confirming, setConfirming] = useState(false)

  const confirm = async () => {
    try {
      await invoke('confirm_gamma_warning')
      await invoke('enable_gamma')
    } catch (error) {
      addToast('velmoria:audio', String(error))
      return
    }
    setConfirming(false)
    onEnabled()
    addToast('velmoria:audio', 'Gamma band enabled — use with caution', 'warning')
  }

  return (
    <>
      <div className="flex items-start gap-3">
        <Brain size={18} className="mt-0.5 shrink-0 text-trance-400" />
        <div>
          <p className="text-sm font-medium text-text-primary">Gamma Band (30–40 Hz)</p>
          <p className="text-xs text-text-secondary">
            High cognition, peak awareness. Use with caution — may cause discomfort.
          </p>
        </div>
      </div>
      {confirming ? (
        <div className="space-y-3 rounded-lg border border-amber-600/40 bg-amber-900/20 p-3">
          <p className="text-xs text-amber-300">
            ⚠️ Gamma frequencies may cause headaches or anxiety. Confirm you understand the risks.
          </p>
          <div className="flex gap-2">
            <Button size="sm" onClick={confirm}>
              I Understand — Enable Gamma
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setConfirming(false)}>
              Cancel
            </Button>
          </div>
        </div>
      ) : (
        <Toggle
          checked={enabled}
          onChange={(on) => {
            // Gamma stays on for the rest of the run once enabled.
            if (on && !enabled) setConfirming(true)
          }}
          label="Enable Gamma Band"
          description="30–40 Hz — high cognition, peak awareness"
        />
      )}
    </>
  )
}

export function SettingsView({ onBack }: { onBack: () => void }) {
  const [prefs, setPrefs] = useState<UserPrefs | null>(null)
  const [loadError, setLoadError] = useState<string | null>(null)
  const [saved, setSaved] = useState(false)
  const [gammaEnabled, setGammaEnabled] = useState(false)
  const savedTimers = useRef(new Set<ReturnType<typeof setTimeout>>())

  useEffect(() => {
    invoke('get_prefs').then(setPrefs, (error: unknown) => {
      console.error('Failed to load preferences:', error)
      setLoadError(String(error))
    })
    invoke('get_safety_status').then(
      (status) => setGammaEnabled(status.gamma_enabled),
      () => {},
    )
    const timers = savedTimers.current
    return () => {
      for (const timer of timers) clearTimeout(timer)
    }
  }, [])

  const save = (key: keyof UserPrefs, value: string) => {
    invoke('save_pref', { key, value }).then(
      () => {
        setPrefs((current) => current && { ...current, [key]: NUMERIC_KEYS.has(key) ? Number(value) : value === 'true' })
        setSaved(true)
        const timer = setTimeout(() => {
          savedTimers.current.delete(timer)
          setSaved(false)
        }, SAVED_INDICATOR_MS)
        savedTimers.current.add(timer)
      },
      (error: unknown) => console.error('Save failed:', error),
    )
  }

  const changeCarrier = (freq: number) => {
    save('carrier_frequency', String(freq))
    invoke('set_carrier_frequency', { freq }).catch((error: unknown) =>
      console.error('Carrier frequency change failed:', error),
    )
  }

  if (!prefs) {
    if (loadError === null) return <p className="p-6 text-sm text-text-secondary">Loading...</p>
    return (
      <div className="h-full overflow-y-auto">
        <ViewHeader title="Settings" onBack={onBack} />
        <div className="p-4">
          <p role="alert" className="rounded-lg border border-red-800 bg-red-900/20 p-3 text-xs text-red-300">
            Failed to load settings: {loadError}
          </p>
        </div>
      </div>
    )
  }

  return (
    <div className="h-full overflow-y-auto">
      <ViewHeader title="Settings" onBack={onBack}>
        {saved && (
          <span className="ml-auto flex items-center gap-1 text-xs text-trance-400">
            <Save size={13} /> Saved
          </span>
        )}
      </ViewHeader>

      <div className="space-y-6 p-4">
        <Section title="Audio">
          <Slider
            label="Default Volume"
            min={0}
            max={MAX_VOLUME}
            step={0.01}
            value={prefs.volume}
            valueFormatter={volumePercent}
            onChange={(v) => save('volume', String(v))}
          />
          <Slider
            label="Carrier Frequency"
            min={100}
            max={400}
            step={1}
            value={prefs.carrier_frequency}
            valueFormatter={(v) => `${v} Hz`}
            onChange={changeCarrier}
          />
        </Section>

        <Section title="Detection">
          <Slider
            label="Detection Interval"
            min={1}
            max={30}
            step={1}
            value={prefs.detection_interval_secs}
            valueFormatter={(v) => `Every ${v}s`}
            onChange={(v) => save('detection_interval_secs', String(v))}
          />
          <p className="rounded-lg bg-surface p-3 text-xs leading-relaxed text-text-secondary">
            Context detection reads your active window title and process name — no browser extension needed. It
            stays entirely on-device.
          </p>
        </Section>

        <Section title="Behavior">
          <Toggle
            checked={prefs.auto_start}
            onChange={(on) => save('auto_start', String(on))}
            label="Auto-start on login"
            description="Start Velmoria when you log into your computer"
          />
          <Toggle
            checked={prefs.minimize_to_tray}
            onChange={(on) => save('minimize_to_tray', String(on))}
            label="Minimize to system tray"
            description="Close button minimizes instead of quitting"
          />
        </Section>

        <Section title="Privacy">
          <Toggle
            checked={prefs.telemetry_opt_in}
            onChange={(on) => save('telemetry_opt_in', String(on))}
            label="Usage Telemetry"
            description="Opt-in anonymous usage data helps us improve Velmoria"
          />
        </Section>

        <Section title="Advanced">
          <GammaCard enabled={gammaEnabled} onEnabled={() => setGammaEnabled(true)} />
        </Section>

        <section className="space-y-2">
          <h2 className="px-1 text-[11px] font-semibold tracking-wider text-text-secondary uppercase">Safety</h2>
          <div className="flex gap-3 rounded-xl border border-amber-600/30 bg-amber-900/20 p-4">
            <Shield size={18} className="mt-0.5 shrink-0 text-amber-400" />
            <div className="space-y-2">
              <h3 className="text-sm font-semibold text-amber-300">⚠️ Important Safety Notice</h3>
              <p className="text-xs leading-relaxed text-amber-200">
                Binaural beats may trigger seizures in people with photosensitive epilepsy. Do not use if you have a
                history of seizures. Consult a doctor before use. Start at low volume (&lt;10%). Stop immediately if
                you feel discomfort.
              </p>
              <p className="text-[11px] text-amber-200/60">
                Velmoria enforces a max volume of 25%. Gamma (30-40 Hz) is disabled by default.
              </p>
            </div>
          </div>
        </section>

        <footer className="space-y-1 pt-2 pb-4 text-center text-[11px] text-text-secondary">
          <p>
            Velmoria v{APP_VERSION} · <span className="text-trance-400">Orrinvale Limited</span>
          </p>
          <p>Pairs with Tessalune</p>
        </footer>
      </div>
    </div>
  )
}
