import { invoke } from '../lib/bridge'

export const BREAK_SECONDS = 600

// The native side pauses the audio when the break begins; once the full break has been
// taken the page resumes it, unless the user has already resumed by hand.
export function resumeAfterBreak() {
  invoke('get_status')
    .then((status) => (status.is_paused ? invoke('toggle_playback') : null))
    .catch((error: unknown) => console.error('[velmoria:transport] resume after break failed:', error))
}
