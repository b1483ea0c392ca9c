// Where the browser sign-in goes. Both hosts are settings kept in this one place.

export const WEBSITE_HOST = 'velmoria.app'
export const IDENTITY_PROVIDER_HOST = 'accounts.velmoria.app'

export function signInPageUrl(state: string, port: number): string {
  return `https://${WEBSITE_HOST}/auth/desktop?state=${encodeURIComponent(state)}&port=${port}`
}

export const ACCOUNT_PAGE_URL = `https://${IDENTITY_PROVIDER_HOST}/user`
