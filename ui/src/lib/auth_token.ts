// Reading the claims of a sign-in token. The signature is not checked: the claims only
// decide what the account view shows and whether a token has run out.

export interface JwtClaims {
  sub: unknown
  exp: unknown
  name?: unknown
  email?: unknown
  [claim: string]: unknown
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/

function decodeBase64Url(part: string): Uint8Array | null {
  let text = part.replace(/-/g, '+').replace(/_/g, '/')
  while (text.length % 4 !== 0) text += '='
  // atob would quietly skip blanks inside the part.
  if (!BASE64.test(text)) return null
  try {
    return Uint8Array.from(atob(text), (char) => char.charCodeAt(0))
  } catch {
    return null
  }
}

/** The claims object of a token, or null when it cannot be read or lacks `sub` or `exp`. */
export function decodeJwtPayload(token: string): JwtClaims | null {
  const parts = token.split('.')
  if (parts.length !== 3) return null
  const bytes = decodeBase64Url(parts[1])
  if (bytes === null) return null
  let claims: unknown
  try {
    claims = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes))
  } catch {
    return null
  }
  if (typeof claims !== 'object' || claims === null || Array.isArray(claims)) return null
  const record = claims as Record<string, unknown>
  if (!record.sub || !record.exp) return null
  return record as JwtClaims
}

/** An `exp` that is not a number never counts as still valid. */
export function isExpired(claims: JwtClaims, nowMs: number): boolean {
  return !(Number(claims.exp) * 1000 > nowMs)
}

/** 16 random bytes as 32 lower-case hexadecimal digits. */
export function newSignInState(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16))
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('')
}
