// The loudest volume the native side accepts; the volume sliders show it as 100%.
export const MAX_VOLUME = 0.25

export function volumePercent(volume: number): string {
  return `${Math.round((volume / MAX_VOLUME) * 100)}%`
}
