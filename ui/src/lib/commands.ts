// Every command the page may call, with the argument record it sends and the result it
// gets back. `invoke` takes its types from here, so a misspelt name or argument key, or a
// result read as something it is not, fails the typecheck.
import type {
  ContextMapping,
  ContextType,
  DetectionResult,
  MappingToSave,
  SafetyAck,
  SafetyStatus,
  SessionInfo,
  StatusResponse,
  UsageLog,
  UserPrefs,
} from './native'

/** The arguments of a command that takes none: the page sends an empty object. */
export type NoArgs = Record<string, never>

interface Command<Args, Result> {
  args: Args
  result: Result
}

export interface Commands {
  get_status: Command<NoArgs, StatusResponse>
  /** Whether audio now plays. */
  toggle_playback: Command<NoArgs, boolean>
  set_volume: Command<{ volume: number }, null>
  set_carrier_frequency: Command<{ freq: number }, null>
  detect_context: Command<NoArgs, DetectionResult>
  /** The default output device's description. */
  ping_audio: Command<NoArgs, string>
  set_manual_override: Command<{ contextType: string }, ContextType | 'auto'>
  resume_auto_detect: Command<NoArgs, 'auto'>
  get_prefs: Command<NoArgs, UserPrefs>
  save_pref: Command<{ key: string; value: string }, null>
  get_mappings: Command<NoArgs, ContextMapping[]>
  save_mapping: Command<{ mapping: MappingToSave }, null>
  delete_mapping: Command<{ id: number }, null>
  log_usage: Command<{ log: UsageLog }, null>
  get_usage_stats: Command<{ days: number }, [context_type: string, total_secs: number][]>
  tick_session: Command<NoArgs, SessionInfo>
  get_session_info: Command<NoArgs, SessionInfo>
  get_safety_status: Command<NoArgs, SafetyStatus>
  is_safety_accepted: Command<NoArgs, boolean>
  acknowledge_safety: Command<{ readAndUnderstood: boolean; noListedConditions: boolean }, SafetyAck>
  accept_safety_warning: Command<NoArgs, null>
  confirm_gamma_warning: Command<NoArgs, null>
  enable_gamma: Command<NoArgs, null>
  discomfort_stop: Command<NoArgs, null>
  /** The loopback server's port. */
  start_auth_server: Command<{ state: string }, number>
  /** The token once the browser has handed it back, else null. */
  poll_auth_server: Command<NoArgs, string | null>
  stop_auth_server: Command<NoArgs, null>
  set_desktop_auth: Command<{ token: string }, null>
  clear_desktop_auth: Command<NoArgs, null>

  secret_store_get: Command<NoArgs, string | null>
  secret_store_set: Command<{ value: string }, null>
  secret_store_delete: Command<NoArgs, null>

  /** No native command answers this name: the call is always refused as not found. */
  set_pending_auth_state: Command<{ state: string }, never>

  'plugin:process|exit': Command<{ code: number }, null>
  'plugin:window|close': Command<NoArgs, null>
  'plugin:shell|open': Command<{ path: string }, null>
}

export type CommandName = keyof Commands
export type CommandArgs<C extends CommandName> = Commands[C]['args']
export type CommandResult<C extends CommandName> = Commands[C]['result']
