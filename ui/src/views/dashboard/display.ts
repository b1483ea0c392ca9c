import type { ContextType, StatusResponse, TransportState } from '../../lib/native'
import { beatTypeInfo, contextTypeInfo, type BeatTypeInfo, type ContextTypeInfo } from '../../lib/tables'

/** What the dashboard shows of a status, and what it shows before the first one arrives. */
export interface DashboardDisplay {
  context: ContextType
  contextInfo: ContextTypeInfo
  /** "Paused for Audio" for Music and Meeting, "Fading Out" for Idle, else the context's label. */
  title: string
  /** The beat chip and the beat details show only for a context that plays a beat. */
  showBeat: boolean
  beat: BeatTypeInfo
  beatFrequency: number
  volume: number
  carrier: number
  transport: TransportState
  audioError: string | null
  autoDetect: boolean
  /** The application, or "No app detected", and the window title after a dash. */
  appLine: string
}

export function dashboardDisplay(status: StatusResponse | null): DashboardDisplay {
  const context = status?.context_type ?? 'Ambient'
  const contextInfo = contextTypeInfo(context)
  const beatFrequency = status?.beat_frequency ?? 0
  const pausedForAudio = context === 'Music' || context === 'Meeting'
  const fading = context === 'Idle'
  const appName = status?.app_name ?? ''
  const windowTitle = status?.window_title ?? ''
  return {
    context,
    contextInfo,
    title: pausedForAudio ? 'Paused for Audio' : fading ? 'Fading Out' : contextInfo.label,
    showBeat: !pausedForAudio && !fading && beatFrequency > 0,
    beat: beatTypeInfo(status?.beat_type),
    beatFrequency,
    volume: status?.volume ?? 0.025,
    carrier: status?.carrier_frequency ?? 0,
    transport: status?.transport_state ?? 'idle',
    audioError: status?.audio_error ?? null,
    autoDetect: status?.auto_detect_enabled ?? false,
    appLine: (appName || 'No app detected') + (windowTitle ? ` — ${windowTitle}` : ''),
  }
}
