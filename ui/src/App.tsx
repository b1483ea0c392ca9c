import { useCallback, useEffect, useRef, useState } from 'react'
import { invoke } from './lib/bridge'
import { useNativeEvent } from './lib/useNativeEvent'
import { Layer } from './components/Layer'
import { Toaster } from './components/Toaster'
import { SafetyGate } from './overlays/SafetyGate'
import { OnboardingTour } from './overlays/OnboardingTour'
import { BreakOverlay } from './overlays/BreakOverlay'
import { BREAK_SECONDS, resumeAfterBreak } from './overlays/breakResume'
import { TrayView } from './views/Dashboard'
import { SettingsView } from './views/Settings'
import { MappingsView } from './views/Mappings'
import { AccountView } from './views/Account'

const ROUTES = ['tray', 'settings', 'mappings', 'account'] as const
type Route = (typeof ROUTES)[number]

function routeFromHash(hash: string): Route | null {
  const key = hash.startsWith('#/') ? hash.slice(2) : hash
  return (ROUTES as readonly string[]).includes(key) ? (key as Route) : null
}

export default function App() {
  const [view, setView] = useState<Route>('tray')
  const [tourShown, setTourShown] = useState(false)
  const [breakShown, setBreakShown] = useState(false)
  const [safetyDone, setSafetyDone] = useState(false)

  useEffect(() => {
    let active = true
    invoke('get_prefs')
      .then((prefs) => {
        if (active && prefs?.onboarding_completed !== true) setTourShown(true)
      })
      .catch(() => {})
    return () => {
      active = false
    }
  }, [])

  useEffect(() => {
    const checkRoute = () => {
      const route = routeFromHash(window.location.hash)
      if (route) setView(route)
    }
    checkRoute()
    window.addEventListener('hashchange', checkRoute)
    return () => window.removeEventListener('hashchange', checkRoute)
  }, [])

  // The break's end resumes the beat whether or not its overlay is still open.
  const breakTimer = useRef<ReturnType<typeof setTimeout> | null>(null)
  useNativeEvent<null>('break-required', () => {
    setBreakShown(true)
    if (breakTimer.current !== null) return
    breakTimer.current = setTimeout(() => {
      breakTimer.current = null
      resumeAfterBreak()
      setBreakShown(false)
    }, BREAK_SECONDS * 1000)
  })
  useEffect(
    () => () => {
      if (breakTimer.current !== null) clearTimeout(breakTimer.current)
    },
    [],
  )
  useNativeEvent<null>('discomfort-stop', () => {
    invoke('discomfort_stop').catch(() => {})
  })

  const completeSafety = useCallback(() => setSafetyDone(true), [])
  const completeTour = useCallback(() => {
    invoke('save_pref', { key: 'onboarding_completed', value: 'true' }).catch(() => {})
    setTourShown(false)
  }, [])
  const dismissBreak = useCallback(() => setBreakShown(false), [])
  const back = useCallback(() => {
    setView('tray')
    window.location.hash = ''
  }, [])

  // The break overlay lies above everything, the gate above the tour, the toasts above the
  // tour and the view; whatever lies under the top layer takes no input.
  const gateShown = !safetyDone
  return (
    <>
      <Layer name="toaster" covered={gateShown || breakShown}>
        <Toaster />
      </Layer>
      {gateShown && (
        <Layer name="gate" covered={breakShown}>
          <SafetyGate onComplete={completeSafety} />
        </Layer>
      )}
      {tourShown && (
        <Layer name="tour" covered={gateShown || breakShown}>
          <OnboardingTour onComplete={completeTour} />
        </Layer>
      )}
      {breakShown && (
        <Layer name="break" covered={false}>
          <BreakOverlay onDismiss={dismissBreak} />
        </Layer>
      )}
      {safetyDone && !tourShown && (
        <Layer name="view" covered={breakShown}>
          {view === 'tray' && <TrayView />}
          {view === 'settings' && <SettingsView onBack={back} />}
          {view === 'mappings' && <MappingsView onBack={back} />}
          {view === 'account' && <AccountView onBack={back} />}
        </Layer>
      )}
    </>
  )
}
