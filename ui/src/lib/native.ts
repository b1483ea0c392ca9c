// Records and enumeration names of the native commands, as the page reads and sends them.

export type ContextType =
  | 'Coding'
  | 'Writing'
  | 'Creative'
  | 'PassiveWatch'
  | 'Communication'
  | 'Meeting'
  | 'Relaxation'
  | 'Music'
  | 'Idle'
  | 'SleepPrep'
  | 'Gaming'
  | 'Ambient'

export type BeatType = 'Delta' | 'Theta' | 'Alpha' | 'Beta' | 'Gamma'

/** The status never reports "loading"; the dashboard still knows how to show it. */
export type TransportState = 'idle' | 'loading' | 'ready' | 'playing' | 'paused' | 'error'

/** What a mapping's pattern is matched against: the application name or the window title. */
export type PatternType = 'app' | 'window'

export interface StatusResponse {
  context_type: ContextType
  app_name: string
  window_title: string
  url: string | null
  /** "None" while no beat profile is set. */
  beat_type: BeatType | 'None'
  beat_frequency: number
  volume: number
  carrier_frequency: number
  is_playing: boolean
  is_paused: boolean
  auto_detect_enabled: boolean
  manual_override: ContextType | null
  audio_error: string | null
  transport_state: TransportState
}

export interface SessionInfo {
  session_active: boolean
  elapsed_seconds: number
  remaining_seconds: number
  break_required: boolean
}

export interface SafetyStatus {
  acknowledged: boolean
  read_and_understood: boolean
  no_listed_conditions: boolean
  requires_reack: boolean
  continuous_play_seconds: number
  break_required: boolean
  break_remaining_seconds: number
  gamma_enabled: boolean
  gamma_confirmed: boolean
  discomfort_active: boolean
  discomfort_remaining_seconds: number
  max_session_seconds: number
}

export interface SafetyAck {
  accepted: boolean
  read_and_understood: boolean
  no_listed_conditions: boolean
  timestamp: number
  app_version: string
}

export interface UserPrefs {
  volume: number
  carrier_frequency: number
  detection_interval_secs: number
  auto_start: boolean
  minimize_to_tray: boolean
  telemetry_opt_in: boolean
  safety_warning_accepted: boolean
  onboarding_completed: boolean
}

/**
 * A stored mapping. The native side keeps the pattern type, context and beat type as the
 * text it was sent (meant to be a `PatternType`, `ContextType` and `BeatType`), so a row
 * may hold other names.
 */
export interface ContextMapping {
  id: number | null
  pattern: string
  pattern_type: string
  context_type: string
  beat_type: string
  beat_frequency: number
  enabled: boolean
}

/**
 * The mapping `save_mapping` reads: its `id` may be left out and is ignored. An empty
 * frequency field goes as null, which the native side refuses with its argument error.
 */
export type MappingToSave = Omit<ContextMapping, 'id' | 'beat_frequency'> & {
  id?: number | null
  beat_frequency: number | null
}

/** A usage row for `log_usage`; `timestamp` is in Unix seconds and `id` is ignored. */
export interface UsageLog {
  id?: number | null
  context_type: string
  beat_type: string
  app_name: string
  duration_secs: number
  timestamp: number
}

export interface DetectionResult {
  context_type: ContextType
  app_name: string
  window_title: string
  url: string | null
  detected_at: number
}
