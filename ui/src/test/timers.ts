import { act } from '@testing-library/react'
import { vi } from 'vitest'

/** Moves fake time on, letting every promise the page chains on the way settle inside act. */
export async function advance(ms = 0): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms)
  })
}
