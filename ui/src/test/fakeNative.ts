// A stand-in for the native side that answers the page's commands the way the real
// dispatcher does, backed by plain in-memory state. Install it as window.__SHELL__,
// steer it through its fields, and read back what the page asked for.
// It has no test-framework imports, so a browser walk-through can bundle it as well.
import { APP_VERSION } from '../lib/appVersion'
import type { ShellEvent } from '../lib/bridge'
import type { CommandName, CommandResult } from '../lib/commands'
import type {
  BeatType,
  ContextMapping,
  ContextType,
  DetectionResult,
  SafetyAck,
  SafetyStatus,
  SessionInfo,
  StatusResponse,
  TransportState,
  UserPrefs,
} from '../lib/native'

export interface Call {
  cmd: string
  args: Record<string, unknown>
}

/** Answers one command. It gets the arguments as they arrived and checks them itself, as the native side does. */
export type Handler<C extends CommandName> = (args: Record<string, unknown>) => CommandResult<C>

type AnyHandler = (args: Record<string, unknown>) => unknown

const PROFILES: Record<ContextType, [BeatType, number] | null> = {
  Coding: ['Beta', 15],
  Writing: ['Alpha', 10],
  Creative: ['Theta', 6],
  PassiveWatch: ['Alpha', 10],
  Communication: ['Beta', 13],
  Meeting: null,
  Relaxation: ['Theta', 6],
  Music: null,
  Idle: null,
  SleepPrep: ['Delta', 2],
  Gaming: ['Beta', 14],
  Ambient: ['Alpha', 10],
}

const ALIASES: Record<string, ContextType> = {
  coding: 'Coding',
  writing: 'Writing',
  creative: 'Creative',
  video: 'PassiveWatch',
  passivewatch: 'PassiveWatch',
  comm: 'Communication',
  email: 'Communication',
  communication: 'Communication',
  meeting: 'Meeting',
  relax: 'Relaxation',
  relaxation: 'Relaxation',
  meditation: 'Relaxation',
  music: 'Music',
  sleep: 'SleepPrep',
  sleepprep: 'SleepPrep',
  game: 'Gaming',
  gaming: 'Gaming',
  ambient: 'Ambient',
  default: 'Ambient',
}

const MAX_SESSION_SECONDS = 5400

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value))
}

export class FakeNative {
  /** What the next `detect_context` finds in front. */
  window: { app_name: string; window_title: string; context_type: ContextType } = {
    app_name: 'Code',
    window_title: 'main.cpp — velmoria',
    context_type: 'Coding',
  }
  hasEngine = false
  profile: { beat_type: BeatType; beat_frequency: number } | null = null
  volume = 0.025
  carrier = 200
  isPlaying = false
  isPaused = false
  audioError: string | null = null
  lastDetection: DetectionResult | null = null
  manualOverride: ContextType | null = null
  autoDetect = true
  /** Answer of `ping_audio`; a failure is set with fail('ping_audio', ...). */
  device = 'default at 48000 Hz / 2 ch'

  prefs: UserPrefs = {
    volume: 0.025,
    carrier_frequency: 200,
    detection_interval_secs: 3,
    auto_start: true,
    minimize_to_tray: true,
    telemetry_opt_in: false,
    safety_warning_accepted: false,
    onboarding_completed: false,
  }
  /** Every saved preference as the text it was sent with. */
  storedPrefs: Record<string, string> = {}
  mappings: ContextMapping[] = []
  private nextMappingId = 1

  ack: SafetyAck | null = null
  continuousPlaySeconds = 0
  breakRequired = false
  gammaConfirmed = false
  gammaEnabled = false
  discomfortUntil: number | null = null

  authServer: { state: string; port: number; token: string | null } | null = null
  desktopToken: string | null = null

  exitCode: number | null = null
  windowClosed = false
  openedUrls: string[] = []

  readonly calls: Call[] = []
  private overrides = new Map<string, AnyHandler>()
  private handlers = new Map<string, Set<(e: ShellEvent<unknown>) => void>>()
  private nextEventId = 1

  /** The object the shell would inject. */
  readonly shell = {
    invoke: (cmd: string, args?: object) => this.invoke(cmd, (args ?? {}) as Record<string, unknown>),
    listen: (event: string, handler: (e: ShellEvent<unknown>) => void) => this.listen(event, handler),
  }

  /** Replace one command's answer; a throwing handler rejects the call with what it throws. */
  respond<C extends CommandName>(cmd: C, handler: Handler<C>): void {
    this.overrides.set(cmd, handler)
  }

  /** Make one command reject with this error value. */
  fail(cmd: CommandName, error: unknown): void {
    this.respond(cmd, () => {
      throw error
    })
  }

  callsOf(cmd: CommandName): Record<string, unknown>[] {
    return this.calls.filter((call) => call.cmd === cmd).map((call) => call.args)
  }

  commandNames(): string[] {
    return this.calls.map((call) => call.cmd)
  }

  clearCalls(): void {
    this.calls.length = 0
  }

  listenerCount(event: string): number {
    return this.handlers.get(event)?.size ?? 0
  }

  /** Send an event to the page as the native side would. */
  emit(event: string, payload: unknown = null): void {
    for (const handler of [...(this.handlers.get(event) ?? [])]) {
      handler({ event, id: this.nextEventId++, payload })
    }
  }

  transportState(): TransportState {
    if (this.audioError !== null) return 'error'
    if (!this.hasEngine) return 'idle'
    if (this.isPaused) return 'paused'
    if (this.isPlaying) return 'playing'
    return 'ready'
  }

  status(): StatusResponse {
    return {
      context_type: this.lastDetection?.context_type ?? 'Ambient',
      app_name: this.lastDetection?.app_name ?? '',
      window_title: this.lastDetection?.window_title ?? '',
      url: null,
      beat_type: this.profile?.beat_type ?? 'None',
      beat_frequency: this.profile?.beat_frequency ?? 0,
      volume: this.volume,
      carrier_frequency: this.carrier,
      is_playing: this.isPlaying,
      is_paused: this.isPaused,
      auto_detect_enabled: this.autoDetect,
      manual_override: this.manualOverride,
      audio_error: this.audioError,
      transport_state: this.transportState(),
    }
  }

  safetyStatus(): SafetyStatus {
    const now = Math.floor(Date.now() / 1000)
    const discomfortRemaining =
      this.discomfortUntil !== null && this.discomfortUntil - now > 0 ? this.discomfortUntil - now : 0
    const acknowledgedInMemory = this.ack?.accepted ?? false
    return {
      acknowledged: acknowledgedInMemory || this.prefs.safety_warning_accepted,
      read_and_understood: this.ack?.read_and_understood ?? false,
      no_listed_conditions: this.ack?.no_listed_conditions ?? false,
      requires_reack: !(acknowledgedInMemory && this.ack?.app_version === APP_VERSION),
      continuous_play_seconds: this.continuousPlaySeconds,
      break_required: this.breakRequired,
      break_remaining_seconds: 0,
      gamma_enabled: this.gammaEnabled,
      gamma_confirmed: this.gammaConfirmed,
      discomfort_active: discomfortRemaining !== 0,
      discomfort_remaining_seconds: discomfortRemaining,
      max_session_seconds: MAX_SESSION_SECONDS,
    }
  }

  sessionInfo(): SessionInfo {
    return {
      session_active: this.continuousPlaySeconds > 0 && !this.breakRequired,
      elapsed_seconds: this.continuousPlaySeconds,
      remaining_seconds: Math.max(0, MAX_SESSION_SECONDS - this.continuousPlaySeconds),
      break_required: this.breakRequired,
    }
  }

  private updateBeat(context: ContextType): void {
    const row = PROFILES[context]
    if (!row) {
      this.profile = null
      return
    }
    this.profile = { beat_type: row[0], beat_frequency: row[1] }
    if (!this.hasEngine) {
      this.hasEngine = true
      this.audioError = null
      this.isPlaying = true
      this.isPaused = false
    }
  }

  private listen(event: string, handler: (e: ShellEvent<unknown>) => void): Promise<() => void> {
    let set = this.handlers.get(event)
    if (!set) {
      set = new Set()
      this.handlers.set(event, set)
    }
    set.add(handler)
    return Promise.resolve(() => {
      this.handlers.get(event)?.delete(handler)
    })
  }

  private invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ cmd, args })
    const handler = this.overrides.get(cmd) ?? this.builtin(cmd)
    if (!handler) return Promise.reject(`Command ${cmd} not found`)
    try {
      // A JSON round trip, so the page never shares objects with the fake's state.
      return Promise.resolve(handler(args)).then((value) =>
        value === undefined ? null : JSON.parse(JSON.stringify(value)),
      )
    } catch (error) {
      return Promise.reject(error)
    }
  }

  private requireArg(cmd: string, args: Record<string, unknown>, key: string, type: string): unknown {
    if (!(key in args)) {
      throw `invalid args \`${key}\` for command \`${cmd}\`: command ${cmd} missing required key ${key}`
    }
    const value = args[key]
    if (typeof value !== type) {
      throw `invalid args \`${key}\` for command \`${cmd}\`: invalid type: ${JSON.stringify(value)}, expected ${type}`
    }
    return value
  }

  private builtin(cmd: string): AnyHandler | undefined {
    const text = (args: Record<string, unknown>, key: string) => this.requireArg(cmd, args, key, 'string') as string
    const flag = (args: Record<string, unknown>, key: string) => this.requireArg(cmd, args, key, 'boolean') as boolean
    const number = (args: Record<string, unknown>, key: string) => this.requireArg(cmd, args, key, 'number') as number

    const table: { [C in CommandName]?: Handler<C> } = {
      get_status: () => this.status(),
      toggle_playback: () => {
        if (this.isPlaying && !this.isPaused) {
          this.isPaused = true
          return false
        }
        if (!this.hasEngine && this.profile) {
          this.hasEngine = true
          this.audioError = null
        }
        this.isPaused = false
        this.isPlaying = true
        return true
      },
      set_volume: (args) => {
        this.volume = clamp(number(args, 'volume'), 0, 0.25)
        return null
      },
      set_carrier_frequency: (args) => {
        this.carrier = clamp(number(args, 'freq'), 100, 400)
        return null
      },
      detect_context: () => {
        const now = Date.now()
        const detection: DetectionResult = this.manualOverride
          ? { context_type: this.manualOverride, app_name: 'Manual Override', window_title: '', url: null, detected_at: now }
          : { ...this.window, url: null, detected_at: now }
        this.updateBeat(detection.context_type)
        if (detection.context_type !== 'Idle') this.lastDetection = detection
        return detection
      },
      ping_audio: () => this.device,
      set_manual_override: (args) => {
        const word = text(args, 'contextType')
        if (word === '' || word.toLowerCase() === 'auto') {
          this.manualOverride = null
          this.autoDetect = true
          return 'auto'
        }
        const context = ALIASES[word.toLowerCase()]
        if (!context) throw `Unknown: ${word}`
        this.manualOverride = context
        this.autoDetect = false
        this.updateBeat(context)
        return context
      },
      resume_auto_detect: () => {
        this.manualOverride = null
        this.autoDetect = true
        return 'auto'
      },
      get_prefs: () => this.prefs,
      save_pref: (args) => {
        const key = text(args, 'key')
        const value = text(args, 'value')
        this.storedPrefs[key] = value
        const prefs = this.prefs as unknown as Record<string, unknown>
        if (key in prefs) {
          const current = prefs[key]
          if (typeof current === 'boolean') prefs[key] = value === 'true'
          else if (Number.isFinite(Number.parseFloat(value))) prefs[key] = Number.parseFloat(value)
        }
        return null
      },
      get_mappings: () =>
        [...this.mappings].sort(
          (a, b) => a.pattern_type.localeCompare(b.pattern_type) || a.pattern.localeCompare(b.pattern),
        ),
      save_mapping: (args) => {
        const mapping = this.requireArg(cmd, args, 'mapping', 'object') as ContextMapping
        const existing = this.mappings.find(
          (m) => m.pattern === mapping.pattern && m.pattern_type === mapping.pattern_type,
        )
        if (existing) Object.assign(existing, { ...mapping, id: existing.id })
        else this.mappings.push({ ...mapping, id: this.nextMappingId++ })
        return null
      },
      delete_mapping: (args) => {
        const id = number(args, 'id')
        this.mappings = this.mappings.filter((m) => m.id !== id)
        return null
      },
      tick_session: () => {
        if (this.isPlaying && !this.isPaused) {
          this.continuousPlaySeconds += 30
          if (this.continuousPlaySeconds >= MAX_SESSION_SECONDS) {
            this.breakRequired = true
            this.emit('break-required', null)
          }
        }
        return this.sessionInfo()
      },
      get_safety_status: () => this.safetyStatus(),
      acknowledge_safety: (args) => {
        const read = flag(args, 'readAndUnderstood')
        const conditions = flag(args, 'noListedConditions')
        const accepted = read && conditions
        this.ack = {
          accepted,
          read_and_understood: read,
          no_listed_conditions: conditions,
          timestamp: Date.now(),
          app_version: APP_VERSION,
        }
        this.prefs.safety_warning_accepted = accepted
        return this.ack
      },
      confirm_gamma_warning: () => {
        this.gammaConfirmed = true
        return null
      },
      enable_gamma: () => {
        if (!this.gammaConfirmed) throw 'Gamma band requires secondary safety confirmation'
        this.gammaEnabled = true
        return null
      },
      discomfort_stop: () => {
        this.hasEngine = false
        this.discomfortUntil = Math.floor(Date.now() / 1000) + 86400
        return null
      },
      start_auth_server: (args) => {
        this.authServer = { state: text(args, 'state'), port: 48123, token: null }
        return this.authServer.port
      },
      poll_auth_server: () => {
        const token = this.authServer?.token ?? null
        if (token !== null) this.authServer = null
        return token
      },
      stop_auth_server: () => {
        this.authServer = null
        return null
      },
      set_desktop_auth: (args) => {
        this.desktopToken = text(args, 'token')
        return null
      },
      clear_desktop_auth: () => {
        this.desktopToken = null
        return null
      },
      'plugin:process|exit': (args) => {
        this.exitCode = number(args, 'code')
        return null
      },
      'plugin:window|close': () => {
        this.windowClosed = true
        return null
      },
      'plugin:shell|open': (args) => {
        const url = text(args, 'path')
        if (!/^(https?:|mailto:|tel:)/i.test(url)) throw `Refused to open ${url}`
        this.openedUrls.push(url)
        return null
      },
    }
    return (table as Record<string, AnyHandler | undefined>)[cmd]
  }
}

/** Put a fresh fake native side behind window.__SHELL__ and return it. */
export function installFakeNative(): FakeNative {
  const fake = new FakeNative()
  window.__SHELL__ = fake.shell
  return fake
}
