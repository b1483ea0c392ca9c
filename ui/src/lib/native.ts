// Result records of the native commands, as the page reads them.

export interface StatusResponse {
  context_type: string
  app_name: string
  window_title: string
  url: string | null
  beat_type: string
  beat_frequency: number
  volume: number
  carrier_frequency: number
  is_playing: boolean
  is_paused: boolean
  auto_detect_enabled: boolean
  manual_override: string | null
  audio_error: string | null
  transport_state: string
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

export interface ContextMapping {
  id: number | null
  pattern: string
  pattern_type: string
  context_type: string
  beat_type: string
  beat_frequency: number
  enabled: boolean
}

export interface DetectionResult {
  context_type: string
  app_name: string
  window_title: string
  url: string | null
  detected_at: number
}
