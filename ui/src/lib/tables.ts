// Display tables for the native side's enumeration names.
import type { BeatType, ContextType } from './native'

export interface BeatTypeInfo {
  name: string
  range: string
  description: string
  emoji: string
}

export interface ContextTypeInfo {
  label: string
  emoji: string
}

export const BEAT_TYPES: Record<BeatType, BeatTypeInfo> = {
  Delta: { name: 'Delta', range: '1–4 Hz', description: 'Deep sleep, healing, pain relief', emoji: '🌙' },
  Theta: { name: 'Theta', range: '4–8 Hz', description: 'Meditation, creativity, deep relaxation', emoji: '🧘' },
  Alpha: { name: 'Alpha', range: '8–13 Hz', description: 'Relaxed focus, flow state, calm alertness', emoji: '🌊' },
  Beta: { name: 'Beta', range: '13–30 Hz', description: 'Active focus, concentration, problem-solving', emoji: '⚡' },
  Gamma: {
    name: 'Gamma',
    range: '30–40 Hz',
    description: 'High cognition, peak awareness (use with caution)',
    emoji: '🧠',
  },
}

export const CONTEXT_TYPES: Record<ContextType, ContextTypeInfo> = {
  Coding: { label: 'Coding', emoji: '💻' },
  Writing: { label: 'Writing', emoji: '✍️' },
  Creative: { label: 'Creative', emoji: '🎨' },
  PassiveWatch: { label: 'Watching', emoji: '📺' },
  Communication: { label: 'Chat', emoji: '💬' },
  Meeting: { label: 'Meeting', emoji: '📞' },
  Relaxation: { label: 'Relaxing', emoji: '🧘' },
  Music: { label: 'Music Detected', emoji: '🎵' },
  Idle: { label: 'Idle', emoji: '💤' },
  SleepPrep: { label: 'Sleep Prep', emoji: '🌙' },
  Gaming: { label: 'Gaming', emoji: '🎮' },
  Ambient: { label: 'Ambient', emoji: '🌿' },
}

// Names come from stored rows and statuses ("None") as well, so any text is looked up. Object.hasOwn
// keeps names such as "constructor" from finding prototype members.
export function beatTypeInfo(key: string | null | undefined): BeatTypeInfo {
  return key != null && Object.hasOwn(BEAT_TYPES, key) ? BEAT_TYPES[key as BeatType] : BEAT_TYPES.Alpha
}

export function contextTypeInfo(key: string | null | undefined): ContextTypeInfo {
  return key != null && Object.hasOwn(CONTEXT_TYPES, key) ? CONTEXT_TYPES[key as ContextType] : CONTEXT_TYPES.Ambient
}
