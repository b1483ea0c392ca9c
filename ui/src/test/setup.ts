import '@testing-library/jest-dom/vitest'
import { act, cleanup } from '@testing-library/react'
import { afterEach } from 'vitest'
import { clearToasts } from '../lib/toast'

afterEach(() => {
  // Files that run under node (the build check) have no document to clean.
  if (typeof window === 'undefined') return
  cleanup()
  act(() => clearToasts())
  delete window.__SHELL__
  window.location.hash = ''
})
