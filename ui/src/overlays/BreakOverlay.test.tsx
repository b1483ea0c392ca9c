import { fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { installFakeNative, type FakeNative } from '../test/fakeNative'
import { advance } from '../test/timers'
import { BreakOverlay } from './BreakOverlay'

let fake: FakeNative

beforeEach(() => {
  vi.useFakeTimers()
  fake = installFakeNative()
})

afterEach(() => {
  vi.useRealTimers()
})

it('counts down from 10:00 and closes itself after 600 s', async () => {
  const onDismiss = vi.fn()
  render(<BreakOverlay onDismiss={onDismiss} />)
  expect(screen.getByText('10:00')).toBeInTheDocument()
  await advance(1000)
  expect(screen.getByText('09:59')).toBeInTheDocument()
  await advance(598000)
  expect(screen.getByText('00:01')).toBeInTheDocument()
  expect(onDismiss).not.toHaveBeenCalled()
  await advance(1000)
  expect(onDismiss).toHaveBeenCalledTimes(1)
  await advance(5000)
  expect(onDismiss).toHaveBeenCalledTimes(1)
})

it('"I understand" closes the overlay without touching the audio', async () => {
  const onDismiss = vi.fn()
  const view = render(<BreakOverlay onDismiss={onDismiss} />)
  fireEvent.click(screen.getByRole('button', { name: 'I understand' }))
  expect(onDismiss).toHaveBeenCalledTimes(1)
  view.unmount()
  await advance(600000)
  expect(fake.calls).toEqual([])
})
