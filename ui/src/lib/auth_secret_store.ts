// The sign-in token kept between runs in the desktop session's secret store, reached
// through the native side. Each call rejects with an error text when no store answers.
import { invoke } from './bridge'

export function readStoredToken(): Promise<string | null> {
  return invoke('secret_store_get')
}

export function storeToken(value: string): Promise<void> {
  return invoke('secret_store_set', { value }).then(() => undefined)
}

export function forgetStoredToken(): Promise<void> {
  return invoke('secret_store_delete').then(() => undefined)
}
