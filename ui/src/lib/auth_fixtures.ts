// Test helpers for the sign-in: tokens with chosen claims, and a secret store that the
// fake native side answers from memory. No test-framework imports, so a browser
// walk-through can bundle it as well.
import type { FakeNative } from '../test/fakeNative'

export function base64Url(text: string): string {
  const bytes = new TextEncoder().encode(text)
  const binary = Array.from(bytes, (byte) => String.fromCharCode(byte)).join('')
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
}

export function makeToken(claims: Record<string, unknown>): string {
  return `${base64Url('{"alg":"RS256","typ":"JWT"}')}.${base64Url(JSON.stringify(claims))}.c2lnbmF0dXJl`
}

/** Claims of an account whose token runs for another day. */
export function validClaims(extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    sub: 'user_2x7Fq9LmNpQ',
    exp: Math.floor(Date.now() / 1000) + 86400,
    name: 'Ada Lovelace',
    email: 'ada@example.com',
    ...extra,
  }
}

export interface FakeSecretStore {
  value: string | null
  /** While set, every store command rejects with this text. */
  failure: string | null
}

/** Answer the three secret-store commands of the fake native side from a plain record. */
export function installSecretStore(fake: FakeNative, value: string | null = null): FakeSecretStore {
  const store: FakeSecretStore = { value, failure: null }
  const guard = () => {
    if (store.failure !== null) throw store.failure
  }
  fake.respond('secret_store_get', () => {
    guard()
    return store.value
  })
  fake.respond('secret_store_set', (args) => {
    guard()
    if (typeof args.value !== 'string') {
      throw 'invalid args `value` for command `secret_store_set`: command secret_store_set missing required key value'
    }
    store.value = args.value
    return null
  })
  fake.respond('secret_store_delete', () => {
    guard()
    store.value = null
    return null
  })
  return store
}
