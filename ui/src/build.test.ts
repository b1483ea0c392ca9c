// @vitest-environment node
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { build } from 'vite'
import { afterAll, beforeAll, expect, it } from 'vitest'

// The native side embeds exactly these files; the page refers to the script and stylesheet by name.
const ICONS = [
  'apple-touch-icon.png',
  'favicon-16.png',
  'favicon-192.png',
  'favicon-32.png',
  'favicon-512.png',
  'favicon.svg',
  'logo.svg',
]

let outDir: string

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'velmoria-page-'))
  await build({ root: process.cwd(), logLevel: 'silent', build: { outDir, emptyOutDir: true } })
}, 120000)

afterAll(() => rmSync(outDir, { recursive: true, force: true }))

it('emits one hashed script, one hashed stylesheet and the icons under their own names', () => {
  const assets = readdirSync(join(outDir, 'assets')).sort()
  const scripts = assets.filter((name) => /^index-[\w-]+\.js$/.test(name))
  const styles = assets.filter((name) => /^index-[\w-]+\.css$/.test(name))
  expect(scripts).toHaveLength(1)
  expect(styles).toHaveLength(1)
  expect(assets).toEqual([...ICONS, scripts[0], styles[0]].sort())
  expect(readdirSync(outDir).sort()).toEqual(['assets', 'index.html'])

  const page = readFileSync(join(outDir, 'index.html'), 'utf8')
  expect(page).toContain(`<script type="module" crossorigin src="/assets/${scripts[0]}"></script>`)
  expect(page).toContain(`<link rel="stylesheet" crossorigin href="/assets/${styles[0]}">`)
  expect(page).toContain('<style nonce="__SHELL_STYLE_NONCE__">')
  expect(page.match(/<script/g)).toHaveLength(1)
  expect(page).toContain('<title>Velmoria — Context-Aware Binaural Beats</title>')
})

it('keeps the page head the shell and the desktop expect', () => {
  const page = readFileSync(join(outDir, 'index.html'), 'utf8')
  for (const part of [
    '<html lang="en">',
    '<meta charset="UTF-8" />',
    '<link rel="icon" type="image/svg+xml" href="/assets/favicon.svg" />',
    '<link rel="icon" type="image/png" sizes="32x32" href="/assets/favicon-32.png" />',
    '<link rel="apple-touch-icon" href="/assets/apple-touch-icon.png" />',
    '<meta name="viewport" content="width=device-width, initial-scale=1.0" />',
    '<meta name="description" content="Auto-deploys binaural beats based on detected app/content — no manual switching" />',
    '/* Prevent flash of unstyled content */',
    'html, body, #root { margin: 0; padding: 0; height: 100%; background: #0f1117; }',
    '<div id="root"></div>',
  ]) {
    expect(page).toContain(part)
  }
})

it('takes the version from package.json and nothing else of it', () => {
  const pkg = JSON.parse(readFileSync(join(process.cwd(), 'package.json'), 'utf8'))
  const [script] = readdirSync(join(outDir, 'assets')).filter((name) => name.endsWith('.js'))
  const code = readFileSync(join(outDir, 'assets', script), 'utf8')
  expect(code).toContain(JSON.stringify(pkg.version))
  expect(code).not.toContain(pkg.name)
})
