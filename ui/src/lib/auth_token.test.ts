import { describe, expect, it } from 'vitest'
import { decodeJwtPayload, isExpired, newSignInState } from './auth_token'
import { base64Url, makeToken } from './auth_fixtures'

const HEADER = 'eyJhbGciOiJSUzI1NiJ9'

describe('decodeJwtPayload', () => {
  it('returns the claims of a well-formed token, UTF-8 names included', () => {
    const claims = { sub: 'user_2abcdefgh', exp: 1900000000, name: 'José Ñúñez', email: 'jose@example.com' }
    expect(decodeJwtPayload(makeToken(claims))).toEqual(claims)
  })

  it('reads URL-safe Base64 without padding', () => {
    // "??>" in the payload encodes to "/" and "+" in plain Base64, which become "_" and "-".
    const token = makeToken({ sub: 'a', exp: 1, note: '??>??>' })
    expect(token.split('.')[1]).toMatch(/[-_]/)
    expect(token.split('.')[1]).not.toMatch(/=/)
    expect(decodeJwtPayload(token)?.note).toBe('??>??>')
  })

  it.each([
    ['two parts', `${HEADER}.${base64Url('{"sub":"a","exp":1}')}`],
    ['four parts', `${HEADER}.${base64Url('{"sub":"a","exp":1}')}.sig.extra`],
    ['a second part that is not Base64', `${HEADER}.@@@@.sig`],
    ['a blank inside the second part', `${HEADER}.eyJzdWIiOiJhIiwiZXhwIjox fQ.sig`],
    ['a payload that is not JSON', `${HEADER}.${base64Url('not json')}.sig`],
    ['a JSON array', `${HEADER}.${base64Url('[1,2]')}.sig`],
    ['a JSON number', `${HEADER}.${base64Url('42')}.sig`],
    ['bytes that are not UTF-8', `${HEADER}.${btoa('{"sub":"\xff","exp":1}').replace(/=+$/, '')}.sig`],
    ['no sub', makeToken({ exp: 1900000000 })],
    ['no exp', makeToken({ sub: 'a' })],
    ['exp 0', makeToken({ sub: 'a', exp: 0 })],
    ['an empty sub', makeToken({ sub: '', exp: 1900000000 })],
    ['a null sub', makeToken({ sub: null, exp: 1900000000 })],
    ['exp false', makeToken({ sub: 'a', exp: false })],
  ])('refuses %s', (_case, token) => {
    expect(decodeJwtPayload(token)).toBeNull()
  })
})

describe('isExpired', () => {
  const now = 1_800_000_000_000
  it.each([
    ['at the current second', 1_800_000_000, true],
    ['a second ago', 1_799_999_999, true],
    ['a second later', 1_800_000_001, false],
    ['not a number', 'soon', true],
  ])('an exp %s counts as expired: %s', (_case, exp, expired) => {
    expect(isExpired({ sub: 'a', exp }, now)).toBe(expired)
  })
})

describe('newSignInState', () => {
  it('gives 32 lower-case hexadecimal digits, fresh each time', () => {
    const first = newSignInState()
    expect(first).toMatch(/^[0-9a-f]{32}$/)
    expect(newSignInState()).not.toBe(first)
  })
})
