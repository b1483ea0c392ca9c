import { useEffect, useRef, useState } from 'react'
import { ExternalLink, LogIn } from 'lucide-react'
import { invoke } from '../lib/bridge'
import { ACCOUNT_PAGE_URL, WEBSITE_HOST, signInPageUrl } from '../lib/auth_hosts'
import { forgetStoredToken, readStoredToken, storeToken } from '../lib/auth_secret_store'
import { decodeJwtPayload, isExpired, newSignInState, type JwtClaims } from '../lib/auth_token'
import { addToast } from '../lib/toast'
import { useNativeEvent } from '../lib/useNativeEvent'
import { Button } from '../components/Button'
import { ViewHeader } from './ViewHeader'
import { AccountManualEntry } from './AccountManualEntry'

const POLL_INTERVAL_MS = 1000
const POLL_LIMIT_MS = 60000

const POLL_LIMIT_TEXT =
  "Sign-in took longer than expected. If you completed sign-in in the browser, the token may have been delivered via the Velmoria app directly. Check if you're now signed in, or try again."
const NOT_A_TOKEN_TEXT = 'Not a valid token. Make sure you copied the full JWT.'
const NOT_REMEMBERED_TEXT = 'Secure storage is unavailable — you will need to sign in again next time.'

// The events another hand-off path would deliver a token by, with the console line of each.
const TOKEN_EVENTS: [string, string][] = [
  ['loopback-auth-token', '[velmoria:auth] Account received token via loopback len='],
  ['desktop-auth-token', '[velmoria:auth] Account received token via desktop-auth-token len='],
  ['deep-link-auth-token', '[velmoria:auth] Account received token via deep-link (velmoria://auth) len='],
]

function characterCount(text: string): number {
  return Array.from(text).length
}

function claimText(value: unknown): string {
  return typeof value === 'string' ? value : value == null ? '' : String(value)
}

// The sign-in page's address as the console may show it: the state is a secret of this attempt.
function loggableAddress(address: string, state: string): string {
  return address.replace(encodeURIComponent(state), `${state.slice(0, 8)}…`).slice(0, 80)
}

function AccountCard({ user }: { user: JwtClaims }) {
  const name = claimText(user.name)
  const initial = name === '' ? '?' : Array.from(name)[0].toUpperCase()
  return (
    <div className="flex items-center gap-3 rounded-xl border border-surface-lighter bg-surface-light p-4">
      <div className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-trance-600 text-sm font-semibold text-white">
        {initial}
      </div>
      <div className="min-w-0">
        <p className="truncate text-sm font-medium text-text-primary">{name}</p>
        <p className="truncate text-xs text-text-secondary">{claimText(user.email)}</p>
      </div>
    </div>
  )
}

export function AccountView({ onBack }: { onBack: () => void }) {
  const [user, setUser] = useState<JwtClaims | null>(null)
  const [waiting, setWaiting] = useState(false)
  const [errorText, setErrorText] = useState('')
  const pollTimer = useRef<ReturnType<typeof setInterval> | null>(null)
  const mounted = useRef(true)
  const storeWarned = useRef(false)

  const stopFlow = () => {
    if (pollTimer.current !== null) {
      clearInterval(pollTimer.current)
      pollTimer.current = null
    }
    invoke('stop_auth_server').catch(() => {})
  }

  const endAttempt = (text: string) => {
    setErrorText(text)
    setWaiting(false)
    stopFlow()
  }

  const acceptToken = (token: string) => {
    if (token === '') return
    console.log(`[velmoria:auth] [stage.6] token received len=${characterCount(token)}`)
    const claims = decodeJwtPayload(token)
    if (claims === null) {
      console.error('[velmoria:auth] [stage.6] invalid token payload')
      endAttempt('Invalid token received')
      return
    }
    if (isExpired(claims, Date.now())) {
      console.error('[velmoria:auth] [stage.6] token expired')
      endAttempt('Token expired')
      return
    }
    console.log(`[velmoria:auth] [stage.7] user=${claimText(claims.sub).slice(0, 8)} email=${claimText(claims.email)}`)
    storeToken(token).catch((error: unknown) => {
      console.warn('[velmoria:auth] token not stored:', String(error))
      if (storeWarned.current) return
      storeWarned.current = true
      addToast('auth', NOT_REMEMBERED_TEXT, 'warning')
    })
    setUser(claims)
    setWaiting(false)
    stopFlow()
    invoke('set_desktop_auth', { token }).catch((error: unknown) =>
      console.error('[velmoria:auth] set_desktop_auth failed:', String(error)),
    )
    addToast('auth', 'Signed in successfully', 'warning')
    console.log('[velmoria:auth] [stage.8] done — user state set')
  }

  // Kept in a ref so that timers and listeners always reach the current render's handler.
  const accept = useRef(acceptToken)
  accept.current = acceptToken

  useEffect(() => {
    mounted.current = true
    let restoring = true
    readStoredToken().then(
      (token) => {
        if (!restoring || token === null) return
        const claims = decodeJwtPayload(token)
        if (claims !== null && !isExpired(claims, Date.now())) {
          setUser(claims)
          invoke('set_desktop_auth', { token }).catch((error: unknown) =>
            console.error('[velmoria:auth] set_desktop_auth failed:', String(error)),
          )
        } else {
          forgetStoredToken().catch((error: unknown) =>
            console.warn('[velmoria:auth] stale token not forgotten:', String(error)),
          )
        }
      },
      (error: unknown) => console.warn('[velmoria:auth] secret store unavailable:', String(error)),
    )

    return () => {
      restoring = false
      mounted.current = false
      stopFlow()
    }
    // stopFlow touches only refs and the bridge, so the first render's copy serves.
  }, [])

  // TOKEN_EVENTS never changes, so these hooks run in the same order on every render.
  for (const [event, line] of TOKEN_EVENTS) {
    useNativeEvent<unknown>(
      event,
      (payload) => {
        const token = typeof payload === 'string' ? payload : ''
        console.log(`${line}${characterCount(token)}`)
        if (event === 'deep-link-auth-token') console.log('[velmoria:auth] [telemetry] handoff_tier=deep_link')
        accept.current(token)
      },
      (error) => console.error('[velmoria:auth] Event listener setup failed:', String(error)),
    )
  }

  const startPolling = () => {
    let elapsed = 0
    pollTimer.current = setInterval(() => {
      elapsed += POLL_INTERVAL_MS
      const at = elapsed
      invoke('poll_auth_server').then(
        (token) => {
          if (token === null) {
            if (at < POLL_LIMIT_MS) return
            console.warn(`[velmoria:auth] [stage.5] loopback poll timeout after ${at}ms`)
            setWaiting(false)
            stopFlow()
            readStoredToken()
              .catch(() => null)
              .then((stored) => {
                if (stored === null) setErrorText(POLL_LIMIT_TEXT)
              })
            return
          }
          console.log(`[velmoria:auth] [stage.5] token received from loopback after ${at}ms`)
          console.log(`[velmoria:auth] [telemetry] handoff_tier=loopback elapsed_ms=${at}`)
          accept.current(token)
        },
        (error: unknown) => {
          console.error(`[velmoria:auth] [stage.5] poll error at ${at}ms:`, String(error))
          endAttempt(String(error))
        },
      )
    }, POLL_INTERVAL_MS)
  }

  const signInWithBrowser = async () => {
    setWaiting(true)
    setErrorText('')
    console.log('[velmoria:auth] [stage.1] starting sign-in flow')
    // A server left from an earlier attempt would make the start fail.
    await invoke('stop_auth_server').catch(() => {})
    const state = newSignInState()
    await invoke('set_pending_auth_state', { state }).catch((error: unknown) =>
      console.warn('[velmoria:auth] set_pending_auth_state failed (non-fatal):', String(error)),
    )
    try {
      const port = await invoke('start_auth_server', { state })
      console.log(`[velmoria:auth] [stage.2] loopback server started port=${port}`)
      const address = signInPageUrl(state, port)
      console.log('[velmoria:auth] [stage.3] opening browser:', loggableAddress(address, state))
      await invoke('plugin:shell|open', { path: address })
      console.log('[velmoria:auth] [stage.4] browser opened — waiting for callback')
    } catch (error) {
      console.error('[velmoria:auth] [stage.2] start failed:', String(error))
      endAttempt(`Failed to start sign-in: ${String(error)}`)
      return
    }
    // Leaving the view while the browser opened already stopped the flow.
    if (!mounted.current) {
      stopFlow()
      return
    }
    startPolling()
  }

  const submitManual = (text: string) => {
    const token = text.trim()
    if (token === '') return
    if (token.split('.').length !== 3) {
      setErrorText(NOT_A_TOKEN_TEXT)
      return
    }
    console.log('[velmoria:auth] [telemetry] handoff_tier=manual_paste')
    acceptToken(token)
  }

  const signOut = () => {
    forgetStoredToken().catch((error: unknown) =>
      console.error('[velmoria:auth] stored token not forgotten:', String(error)),
    )
    setUser(null)
    invoke('clear_desktop_auth').catch((error: unknown) =>
      console.error('[velmoria:auth] clear_desktop_auth failed:', String(error)),
    )
    addToast('auth', 'Signed out', 'warning')
  }

  return (
    <div className="h-full overflow-y-auto">
      <ViewHeader title="Account" onBack={onBack} />
      <div className="p-4">
        {user !== null ? (
          <div className="space-y-4">
            <AccountCard user={user} />
            <a
              href={ACCOUNT_PAGE_URL}
              target="_blank"
              rel="noreferrer"
              className="flex items-center justify-between rounded-xl border border-surface-lighter bg-surface-light px-4 py-3 text-sm text-text-primary transition-colors hover:border-trance-500/50"
            >
              Manage Account
              <ExternalLink size={15} className="text-text-secondary" />
            </a>
            <button
              type="button"
              onClick={signOut}
              className="w-full rounded-xl border border-surface-lighter bg-surface-light px-4 py-2.5 text-sm text-text-secondary transition-colors hover:border-red-800 hover:bg-red-900/20 hover:text-red-300"
            >
              Sign Out
            </button>
          </div>
        ) : (
          <div className="mx-auto max-w-sm space-y-4 pt-6 text-center">
            {errorText !== '' && (
              <p role="alert" className="rounded-lg border border-red-800 bg-red-900/20 p-3 text-xs text-red-300">
                {errorText}
              </p>
            )}
            <Button className="w-full" disabled={waiting} onClick={signInWithBrowser}>
              {waiting ? (
                <>
                  <span className="h-3.5 w-3.5 animate-spin rounded-full border-2 border-white/30 border-t-white" />
                  Waiting for browser…
                </>
              ) : (
                <>
                  <LogIn size={16} /> Sign in with Browser
                </>
              )}
            </Button>
            <p className="text-[10px] leading-relaxed text-text-secondary">
              Opens your browser to sign in securely via {WEBSITE_HOST}.
              <br />
              You'll be redirected back automatically.
            </p>
            <AccountManualEntry onSubmit={submitManual} />
          </div>
        )}
      </div>
    </div>
  )
}
