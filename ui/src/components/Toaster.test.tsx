import { act, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, expect, it, vi } from 'vitest'
import { addToast } from '../lib/toast'
import { advance } from '../test/timers'
import { Toaster } from './Toaster'

beforeEach(() => {
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
})

it('shows toasts oldest first, each for 6 s from its own call, and closes one at once', async () => {
  render(<Toaster />)
  act(() => addToast('velmoria:audio', 'first'))
  await advance(1000)
  act(() => addToast('velmoria:transport', 'second'))
  await advance()

  const shown = () => screen.queryAllByRole('alert').map((toast) => toast.textContent)
  expect(shown()).toEqual(['[velmoria:audio]first', '[velmoria:transport]second'])

  await advance(4999)
  expect(shown()).toHaveLength(2)
  await advance(1)
  expect(shown()).toEqual(['[velmoria:transport]second'])
  await advance(1000)
  expect(shown()).toEqual([])

  act(() => {
    addToast('a', 'keep')
    addToast('b', 'close')
  })
  fireEvent.click(screen.getAllByRole('button', { name: 'Dismiss' })[1])
  expect(shown()).toEqual(['[a]keep'])
})

it.each([
  ['error', 'error', 'lucide-circle-x'],
  ['warning', 'warning', 'lucide-triangle-alert'],
  ['info', 'warning', 'lucide-triangle-alert'],
])('level %s shows the %s look', (level, look, icon) => {
  render(<Toaster />)
  act(() => addToast('p', 'message', level))
  const toast = screen.getByText('message').closest('[data-level]')!
  expect(toast).toHaveAttribute('data-level', look)
  expect(toast.className).toContain(look === 'error' ? 'bg-red-900/90' : 'bg-amber-900/90')
  expect(toast.querySelector('svg')!.getAttribute('class')).toContain(icon)
})

it('defaults to the error level and renders nothing without toasts', () => {
  const { container } = render(<Toaster />)
  expect(container).toBeEmptyDOMElement()
  act(() => addToast('p', 'plain'))
  expect(screen.getByRole('alert')).toHaveTextContent('plain')
})
