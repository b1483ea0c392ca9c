import type { StatusResponse } from '../../lib/native'
import { contextTypeInfo } from '../../lib/tables'

export interface ModeEntry {
  value: string
  text: string
  context: string | null
}

export const MODE_ENTRIES: ModeEntry[] = [
  { value: 'auto', text: '🔄 Auto-Detect', context: null },
  { value: 'coding', text: '💻 Coding', context: 'Coding' },
  { value: 'writing', text: '✍️ Writing', context: 'Writing' },
  { value: 'creative', text: '🎨 Creative', context: 'Creative' },
  { value: 'communication', text: '💬 Chat', context: 'Communication' },
  { value: 'gaming', text: '🎮 Gaming', context: 'Gaming' },
  { value: 'relaxation', text: '🧘 Relax', context: 'Relaxation' },
  { value: 'sleep', text: '🌙 Sleep', context: 'SleepPrep' },
  { value: 'ambient', text: '🌿 Ambient', context: 'Ambient' },
]

const TRAY_WORDS: Record<string, string> = {
  Focus: 'coding',
  Relax: 'relaxation',
  Creative: 'creative',
  Sleep: 'sleep',
  Meeting: 'meeting',
  Off: 'auto',
}

export function trayOverrideWord(payload: string): string {
  return Object.hasOwn(TRAY_WORDS, payload) ? TRAY_WORDS[payload] : payload
}

/**
 * The mode after a new status: the user's own pick stays shown while an override is reported;
 * otherwise the reported override, "auto" while detection runs, or none.
 */
export function modeAfterStatus(current: string, status: StatusResponse): string {
  return current !== '' && current !== 'auto' && status.manual_override
    ? current
    : (status.manual_override ?? (status.auto_detect_enabled ? 'auto' : ''))
}

// The words the native override accepts, and the context names the status reports.
const CONTEXT_OF_WORD: Record<string, string> = {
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
  idle: 'Idle',
}

export interface ModeChoice {
  /** The value the selector shows as chosen. */
  selected: string
  /** A disabled entry naming the mode's context, when no regular entry stands for it. */
  extra: { value: string; text: string } | null
}

/**
 * The mode is the user's pick, an override the status reports by context name
 * ("SleepPrep"), or a tray word without an entry of its own ("meeting"). An entry that
 * selects the same context is shown for it; otherwise a disabled entry names the context.
 */
export function modeChoice(mode: string): ModeChoice {
  if (MODE_ENTRIES.some((entry) => entry.value === mode)) return { selected: mode, extra: null }
  const lower = mode.toLowerCase()
  const context = Object.hasOwn(CONTEXT_OF_WORD, lower) ? CONTEXT_OF_WORD[lower] : null
  const entry = context ? MODE_ENTRIES.find((candidate) => candidate.context === context) : undefined
  if (entry) return { selected: entry.value, extra: null }
  const value = `other:${mode}`
  if (!context) return { selected: value, extra: { value, text: mode === '' ? '—' : mode } }
  const info = contextTypeInfo(context)
  return { selected: value, extra: { value, text: `${info.emoji} ${info.label}` } }
}
