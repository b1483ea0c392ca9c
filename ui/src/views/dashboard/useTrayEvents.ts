import { useNativeEvent } from '../../lib/useNativeEvent'
import type { DashboardControls } from './useDashboardControls'
import { trayOverrideWord } from './modes'

/** The tray menu's Play/Pause, its context overrides and its settings item, while the dashboard is shown. */
export function useTrayEvents({
  togglePlayback,
  changeMode,
}: Pick<DashboardControls, 'togglePlayback' | 'changeMode'>): void {
  useNativeEvent<null>('tray-toggle', togglePlayback)
  useNativeEvent<string>('override-context', (payload) => changeMode(trayOverrideWord(String(payload))))
  useNativeEvent<string>('navigate', (payload) => {
    window.location.hash = String(payload)
  })
}
