import '@testing-library/jest-dom/vitest'
import { act, cleanup } from '@testing-library/react'
import { afterEach } from 'vitest'
import { clearToasts } from '../lib/toast'

afterEach(() => {
  cleanup()
  act(() => clearToasts())
  delete window.__SHELL__
  window.location.hash = ''
})
