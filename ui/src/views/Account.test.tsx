import { act, fireEvent, render, screen } from '@testing-library/react'
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest'
import { installFakeNative } from '../test/fakeNative'
import { installSecretStore, makeToken, validClaims } from '../lib/auth_fixtures'
import type { CommandName } from '../lib/commands'
import { currentToasts } from '../lib/toast'
import { advance } from '../test/timers'
import { AccountView } from './Account'

const POLL_LIMIT_TEXT =
  "Sign-in took longer than expected. If you completed sign-in in the browser, the token may have been delivered via the Velmoria app directly. Check if you're now signed in, or try again."

let consoleSpies: MockInstance[] = []

beforeEach(() => {
  consoleSpies = [
    vi.spyOn(console, 'log').mockImplementation(() => {}),
    vi.spyOn(console, 'warn').mockImplementation(() => {}),
    vi.spyOn(console, 'error').mockImplementation(() => {}),
  ]
})

afterEach(() => {
  vi.useRealTimers()
})

function consoleText(): string {
  return consoleSpies.flatMap((spy) => spy.mock.calls.map((args) => args.map(String).join(' '))).join('\n')
}

function setup(stored: string | null = null) {
  const fake = installFakeNative()
  const store = installSecretStore(fake, stored)
  const view = render(<AccountView onBack={() => {}} />)
  return { fake, store, view }
}

function signInButton() {
  return screen.getByRole('button', { name: /Sign in with Browser|Waiting for browser…/ })
}

async function startBrowserSignIn() {
  fireEvent.click(signInButton())
  await advance()
}

function paste(text: string) {
  fireEvent.change(screen.getByPlaceholderText('Paste the JWT token here…'), { target: { value: text } })
  fireEvent.click(screen.getByRole('button', { name: 'Submit' }))
}

function hasToast(message: string) {
  return currentToasts().some((toast) => toast.prefix === 'auth' && toast.message === message)
}

describe('AccountView browser sign-in', () => {
  beforeEach(() => {
    vi.useFakeTimers()
  })

  it('opens the sign-in page, accepts the polled token and keeps it, logging none of its secrets', async () => {
    const { fake, store } = setup()
    await advance()
    await startBrowserSignIn()

    expect(signInButton()).toBeDisabled()
    expect(signInButton()).toHaveTextContent('Waiting for browser…')
    expect(fake.commandNames()).toEqual([
      'secret_store_get',
      'stop_auth_server',
      'set_pending_auth_state',
      'start_auth_server',
      'plugin:shell|open',
    ])
    const state = fake.callsOf('start_auth_server')[0].state as string
    expect(state).toMatch(/^[0-9a-f]{32}$/)
    expect(fake.openedUrls).toEqual([`https://velmoria.app/auth/desktop?state=${state}&port=48123`])

    await advance(3000)
    expect(fake.callsOf('poll_auth_server')).toHaveLength(3)
    const token = makeToken(validClaims())
    fake.authServer!.token = token
    await advance(1000)

    expect(screen.getByText('Ada Lovelace')).toBeInTheDocument()
    expect(screen.getByText('ada@example.com')).toBeInTheDocument()
    expect(screen.getByText('A')).toBeInTheDocument()
    expect(screen.getByRole('link', { name: /Manage Account/ })).toHaveAttribute('href', 'https://accounts.velmoria.app/user')
    expect(fake.desktopToken).toBe(token)
    expect(store.value).toBe(token)
    expect(hasToast('Signed in successfully')).toBe(true)
    expect(fake.callsOf('stop_auth_server')).toHaveLength(2)

    await advance(5000)
    expect(fake.callsOf('poll_auth_server')).toHaveLength(4)
    const logged = consoleText()
    expect(logged).toContain('[velmoria:auth] [stage.5] token received from loopback after 4000ms')
    expect(logged).toContain(`[velmoria:auth] [stage.6] token received len=${token.length}`)
    expect(logged).toContain('[velmoria:auth] [stage.7] user=user_2x7 email=ada@example.com')
    expect(logged).not.toContain(token.split('.')[1])
    expect(logged).not.toContain(state)
  })

  it.each([
    ['no token is stored, with the long-wait text', null, POLL_LIMIT_TEXT],
    ['a token is stored, without the long-wait text', makeToken(validClaims()), null],
  ])('stops at the sixtieth empty poll when %s', async (_case, storedLater, shown) => {
    const { fake, store } = setup()
    await advance()
    await startBrowserSignIn()
    store.value = storedLater
    await advance(59000)
    expect(signInButton()).toBeDisabled()
    await advance(1000)

    expect(signInButton()).toBeEnabled()
    expect(fake.callsOf('poll_auth_server')).toHaveLength(60)
    expect(fake.authServer).toBeNull()
    if (shown === null) expect(screen.queryByRole('alert')).not.toBeInTheDocument()
    else expect(screen.getByRole('alert')).toHaveTextContent(shown)
    expect(consoleText()).toContain('[velmoria:auth] [stage.5] loopback poll timeout after 60000ms')

    await advance(5000)
    expect(fake.callsOf('poll_auth_server')).toHaveLength(60)
  })

  it('ends the attempt with the failure text of a poll', async () => {
    const { fake } = setup()
    await advance()
    await startBrowserSignIn()
    fake.fail('poll_auth_server', 'Sign-in timed out. Please try again.')
    await advance(1000)

    expect(screen.getByRole('alert')).toHaveTextContent('Sign-in timed out. Please try again.')
    expect(signInButton()).toBeEnabled()
    expect(consoleText()).toContain('[velmoria:auth] [stage.5] poll error at 1000ms: Sign-in timed out. Please try again.')
    await advance(3000)
    expect(fake.callsOf('poll_auth_server')).toHaveLength(1)
  })

  it.each<[CommandName, string]>([
    ['start_auth_server', 'Auth server already running'],
    ['plugin:shell|open', 'Refused to open the address'],
  ])('shows a failure of %s and polls nothing', async (command, text) => {
    const { fake } = setup()
    fake.fail(command, text)
    await advance()
    await startBrowserSignIn()

    expect(screen.getByRole('alert')).toHaveTextContent(`Failed to start sign-in: ${text}`)
    expect(signInButton()).toBeEnabled()
    await advance(3000)
    expect(fake.callsOf('poll_auth_server')).toEqual([])
    expect(fake.commandNames().at(-1)).toBe('stop_auth_server')
  })

  it('refuses a polled token it cannot read and stops waiting', async () => {
    const { fake, store } = setup()
    await advance()
    await startBrowserSignIn()
    fake.authServer!.token = 'header.bm90IGpzb24.sig'
    await advance(1000)

    expect(screen.getByRole('alert')).toHaveTextContent('Invalid token received')
    expect(signInButton()).toBeEnabled()
    expect(store.value).toBeNull()
    expect(fake.desktopToken).toBeNull()
  })

  it('leaving the view while waiting stops the polls and the server; coming back starts afresh', async () => {
    const { fake, view } = setup()
    await advance()
    await startBrowserSignIn()
    await advance(2000)
    view.unmount()
    expect(fake.authServer).toBeNull()
    await advance(5000)
    expect(fake.callsOf('poll_auth_server')).toHaveLength(2)

    render(<AccountView onBack={() => {}} />)
    await advance()
    expect(signInButton()).toBeEnabled()
    expect(signInButton()).toHaveTextContent('Sign in with Browser')
  })

  it('accepts a token delivered by a hand-off event', async () => {
    const { fake } = setup()
    await advance()
    const token = makeToken(validClaims({ name: 'Grace' }))
    act(() => fake.emit('deep-link-auth-token', token))
    await advance()
    expect(screen.getByText('Grace')).toBeInTheDocument()
    expect(consoleText()).toContain('[velmoria:auth] [telemetry] handoff_tier=deep_link')
  })
  it('says on the console when the hand-off events cannot be listened to', async () => {
    const fake = installFakeNative()
    installSecretStore(fake)
    window.__SHELL__ = { ...fake.shell, listen: () => Promise.reject('bridge closed') }
    render(<AccountView onBack={() => {}} />)
    await advance()
    expect(consoleText().split('\n').filter((line) => line.includes('Event listener setup failed'))).toEqual(
      Array(3).fill('[velmoria:auth] Event listener setup failed: bridge closed'),
    )
  })
})

describe('AccountView manual entry and sign-out', () => {
  const NOW_MS = 1_800_000_000_000

  beforeEach(() => {
    vi.spyOn(Date, 'now').mockReturnValue(NOW_MS)
  })

  it.each([
    ['one dot', 'abc.def', 'Not a valid token. Make sure you copied the full JWT.'],
    ['an unreadable payload', 'abc.%%%.def', 'Invalid token received'],
    ['no exp', makeToken({ sub: 'a' }), 'Invalid token received'],
    ['exp at the current second', makeToken({ sub: 'a', exp: NOW_MS / 1000 }), 'Token expired'],
  ])('refuses a pasted text with %s', async (_case, text, error) => {
    const { fake, store } = setup()
    paste(text)
    expect(await screen.findByRole('alert')).toHaveTextContent(error)
    expect(store.value).toBeNull()
    expect(fake.callsOf('set_desktop_auth')).toEqual([])
    expect(screen.getByPlaceholderText('Paste the JWT token here…')).toHaveValue(text)
  })

  it('ignores blanks only and trims a pasted token; it expires a second later', async () => {
    const { fake, store } = setup()
    paste('   ')
    const token = makeToken({ sub: 'user_9', exp: NOW_MS / 1000 + 1, email: 'no-name@example.com' })
    expect(screen.queryByRole('alert')).not.toBeInTheDocument()
    paste(`  ${token}\n`)
    expect(await screen.findByText('no-name@example.com')).toBeInTheDocument()
    expect(screen.getByText('?')).toBeInTheDocument()
    expect(store.value).toBe(token)
    expect(fake.callsOf('set_desktop_auth')).toEqual([{ token }])
  })

  it('keeps the error of a failed attempt through a sign-in and a sign-out', async () => {
    const { fake, store } = setup()
    paste('abc.def')
    await screen.findByRole('alert')
    paste(makeToken({ sub: 'user_9', exp: NOW_MS / 1000 + 60, name: 'josé' }))
    expect(await screen.findByText('J')).toBeInTheDocument()
    expect(screen.getByText('josé')).toBeInTheDocument()

    fireEvent.click(screen.getByRole('button', { name: 'Sign Out' }))
    expect(await screen.findByRole('alert')).toHaveTextContent('Not a valid token. Make sure you copied the full JWT.')
    await vi.waitFor(() => expect(store.value).toBeNull())
    expect(fake.callsOf('clear_desktop_auth')).toHaveLength(1)
    expect(hasToast('Signed out')).toBe(true)
  })

  it.each([
    ['a valid stored token signs in', NOW_MS / 1000 + 3600, true],
    ['an expired stored token is forgotten', NOW_MS / 1000, false],
  ])('at mount %s', async (_case, exp, signedIn) => {
    const token = makeToken({ sub: 'user_1', exp, name: 'Ada' })
    const { fake, store } = setup(token)
    await vi.waitFor(() => expect(fake.commandNames()).toContain(signedIn ? 'set_desktop_auth' : 'secret_store_delete'))
    expect(screen.queryByText('Ada') !== null).toBe(signedIn)
    expect(store.value).toBe(signedIn ? token : null)
    expect(fake.callsOf('set_desktop_auth')).toEqual(signedIn ? [{ token }] : [])
  })

  it('signs in for the run when the secret store is unavailable, saying so once', async () => {
    const { fake, store } = setup()
    store.failure = 'Secret store unavailable: The name org.freedesktop.secrets was not provided'
    const warningsBefore = currentToasts().filter((toast) => toast.message.includes('sign in again')).length
    paste(makeToken({ sub: 'user_1', exp: NOW_MS / 1000 + 3600, name: 'Ada' }))
    expect(await screen.findByText('Ada')).toBeInTheDocument()
    expect(fake.desktopToken).not.toBeNull()

    fireEvent.click(screen.getByRole('button', { name: 'Sign Out' }))
    paste(makeToken({ sub: 'user_1', exp: NOW_MS / 1000 + 3600, name: 'Ada' }))
    expect(await screen.findByText('Ada')).toBeInTheDocument()
    await vi.waitFor(() =>
      expect(currentToasts().filter((toast) => toast.message.includes('sign in again'))).toHaveLength(
        warningsBefore + 1,
      ),
    )
    expect(consoleText()).not.toContain(fake.desktopToken!)
  })
})
