import { fireEvent, render, screen } from '@testing-library/react'
import { expect, it, vi } from 'vitest'
import { OnboardingTour } from './OnboardingTour'

it('walks the three slides with Back, Next, Skip tour and Get Started', () => {
  const onComplete = vi.fn()
  render(<OnboardingTour onComplete={onComplete} />)
  const current = () => screen.getAllByTestId('tour-dot').findIndex((dot) => dot.dataset.current === 'true')

  expect(screen.getByRole('heading')).toHaveTextContent('🧠 Your Brain, Your Context')
  expect(screen.queryByRole('button', { name: /Back/ })).not.toBeInTheDocument()
  expect(screen.getByRole('button', { name: 'Skip tour' })).toBeInTheDocument()
  expect(current()).toBe(0)

  fireEvent.click(screen.getByRole('button', { name: /Next/ }))
  expect(screen.getByRole('heading')).toHaveTextContent('🎛️ Always in Control')
  expect(current()).toBe(1)
  fireEvent.click(screen.getByRole('button', { name: /Back/ }))
  expect(current()).toBe(0)
  fireEvent.click(screen.getByRole('button', { name: /Next/ }))
  fireEvent.click(screen.getByRole('button', { name: /Next/ }))

  expect(screen.getByRole('heading')).toHaveTextContent('🛡️ Safety by Design')
  expect(screen.queryByRole('button', { name: 'Skip tour' })).not.toBeInTheDocument()
  expect(screen.queryByRole('button', { name: /Next/ })).not.toBeInTheDocument()
  expect(onComplete).not.toHaveBeenCalled()
  fireEvent.click(screen.getByRole('button', { name: 'Get Started' }))
  expect(onComplete).toHaveBeenCalledTimes(1)
})

it('skips from the first slide', () => {
  const onComplete = vi.fn()
  render(<OnboardingTour onComplete={onComplete} />)
  fireEvent.click(screen.getByRole('button', { name: 'Skip tour' }))
  expect(onComplete).toHaveBeenCalledTimes(1)
})
