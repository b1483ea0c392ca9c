// The native side the walk-through's page talks to: the page's own fake, plus the secret
// store, installed before any page script runs.
import { FakeNative } from '../src/test/fakeNative'
import { installSecretStore, makeToken, validClaims } from '../src/lib/auth_fixtures'

const fake = new FakeNative()
const secretStore = installSecretStore(fake)
window.__SHELL__ = fake.shell
Object.assign(window, { __E2E__: { fake, secretStore, makeToken, validClaims } })
