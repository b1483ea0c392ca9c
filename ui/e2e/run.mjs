// Builds the page into a temporary folder, so ui/dist stays as the native build embedded it,
// walks it in a real browser against a fake native side and leaves a screenshot of every
// view and overlay in ../artifacts/screenshots/.
import { createServer } from 'node:http'
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { extname, join, normalize, resolve, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { build } from 'vite'
import { chromium } from 'playwright-core'

const UI_DIR = resolve(fileURLToPath(new URL('..', import.meta.url)))
const SHOTS_DIR = resolve(UI_DIR, '..', 'artifacts', 'screenshots')
const WINDOW = { width: 420, height: 640 }
const MIN_WINDOW = { width: 360, height: 500 }

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
}

async function buildFakeShell() {
  const result = await build({
    configFile: false,
    logLevel: 'error',
    build: {
      write: false,
      minify: false,
      lib: { entry: join(UI_DIR, 'e2e', 'fake_shell.ts'), formats: ['iife'], name: 'VelmoriaFakeShell' },
    },
  })
  const outputs = Array.isArray(result) ? result : [result]
  return outputs[0].output[0].code
}

function servePage(pageDir) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname)
    const file = normalize(join(pageDir, path === '/' ? 'index.html' : path))
    if (!file.startsWith(pageDir + sep)) {
      response.writeHead(403).end()
      return
    }
    try {
      const body = await readFile(file)
      response.writeHead(200, { 'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream' })
      response.end(body)
    } catch {
      response.writeHead(404).end()
    }
  })
  return new Promise((resolveServer) => server.listen(0, '127.0.0.1', () => resolveServer(server)))
}

async function walk(page, baseUrl) {
  const shot = async (name) => {
    await page.waitForTimeout(350)
    await page.screenshot({ path: join(SHOTS_DIR, `${name}.png`) })
    console.log(`screenshot ${name}.png`)
  }
  const text = (value) => page.getByText(value, { exact: true })
  // Toasts sit over the bottom of a view for six seconds; close them before looking there.
  const dismissToasts = async () => {
    const close = page.getByRole('button', { name: 'Dismiss' })
    while ((await close.count()) > 0) await close.first().click()
  }
  const fakeCalls = (command) => page.evaluate((name) => window.__E2E__.fake.callsOf(name).length, command)
  // Waits until the dashboard has asked for `count` more statuses and drawn the last answer.
  const nextStatuses = async (count) => {
    const target = (await fakeCalls('get_status')) + count
    await page.waitForFunction((calls) => window.__E2E__.fake.callsOf('get_status').length >= calls, target)
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
  }

  // The layer that holds the keyboard focus, or "outside" when no element of the page has it.
  const focusedLayer = () =>
    page.evaluate(() => {
      const active = document.activeElement
      if (!active || active === document.body) return 'outside'
      return active.closest('[data-testid$="-layer"]')?.getAttribute('data-testid') ?? 'no layer'
    })
  // Tab goes round the controls of the layers on top, the first of them included, and never
  // reaches a layer they cover; a covered control neither takes focus nor lies under the pointer.
  const expectInputOnlyIn = async (reachable, covered) => {
    const visited = new Set()
    for (let press = 0; press < 14; press++) {
      await page.keyboard.press('Tab')
      const layer = await focusedLayer()
      if (layer !== 'outside' && !reachable.includes(layer)) {
        throw new Error(`Tab reached the ${layer} while the ${reachable[0]} was on top`)
      }
      visited.add(layer)
    }
    if (!visited.has(reachable[0])) throw new Error(`Tab never reached the ${reachable[0]}`)
    const leaks = await page.evaluate((layers) => {
      const found = []
      for (const layer of layers) {
        for (const control of document.querySelectorAll(`[data-testid="${layer}"] :is(button, input, select, a)`)) {
          const name = `${layer} ${control.tagName} "${control.textContent.trim()}"`
          control.focus()
          if (document.activeElement === control) found.push(`${name} took focus`)
          const box = control.getBoundingClientRect()
          const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)
          if (hit && control.contains(hit)) found.push(`${name} lies under the pointer`)
        }
      }
      return found
    }, covered)
    if (leaks.length > 0) throw new Error(leaks.join('\n'))
  }
  // Tries to give a covered button the focus and presses Enter, which must reach nothing; the
  // focus stays where it was, so the caller puts it on a control that Enter leaves alone.
  const pressEnterOnCovered = async (layer, label) => {
    await page.evaluate(
      ([layerId, buttonText]) => {
        for (const button of document.querySelectorAll(`[data-testid="${layerId}"] button`)) {
          if (button.textContent.trim() === buttonText) button.focus()
        }
      },
      [layer, label],
    )
    await page.keyboard.press('Enter')
  }

  // Every choice of every select on the page reads whole: each select is at least as wide as it
  // is with all the room its longest choice asks for.
  const expectSelectsWhole = async (where) => {
    const cut = await page.evaluate(() =>
      [...document.querySelectorAll('select')]
        .filter((select) => {
          const free = select.cloneNode(true)
          free.style.cssText = 'position: absolute; width: auto; visibility: hidden'
          document.body.append(free)
          const needed = free.getBoundingClientRect().width
          free.remove()
          return select.getBoundingClientRect().width + 0.5 < needed
        })
        .map((select) => select.getAttribute('aria-label')),
    )
    if (cut.length > 0) throw new Error(`${where}: the choices of ${cut.join(', ')} are cut short`)
  }

  await page.goto(baseUrl)

  // Safety gate: read to the end, confirm both statements.
  await text('Safety Update').waitFor()
  await shot('01-safety-gate')
  await page.evaluate(() => {
    for (const element of document.querySelectorAll('*')) {
      const overflow = getComputedStyle(element).overflowY
      if ((overflow === 'auto' || overflow === 'scroll') && element.scrollHeight > element.clientHeight) {
        element.scrollTop = element.scrollHeight
      }
    }
  })
  const checkboxes = page.getByRole('checkbox')
  await checkboxes.nth(0).check()
  await checkboxes.nth(1).check()
  await shot('02-safety-gate-confirmed')

  // The tour the preferences ask for already lies under the gate, out of the keyboard's reach.
  await page.getByTestId('tour-layer').waitFor({ state: 'attached' })
  await expectInputOnlyIn(['gate-layer'], ['tour-layer'])
  await page.getByTestId('safety-text').focus()
  await pressEnterOnCovered('tour-layer', 'Next')
  await pressEnterOnCovered('tour-layer', 'Skip tour')
  if ((await fakeCalls('save_pref')) > 0) throw new Error('a key pressed at the gate reached the tour')
  await page.getByRole('button', { name: 'I Agree — Continue' }).click()

  // Tour: focus moves into it as the gate goes.
  await page.getByText('Your Brain, Your Context').waitFor()
  if ((await focusedLayer()) !== 'tour-layer') throw new Error('focus did not move into the tour')
  await shot('03-tour-first')
  await expectInputOnlyIn(['tour-layer', 'toaster-layer'], [])
  await page.getByRole('button', { name: /Next/ }).click()
  await page.getByRole('button', { name: /Next/ }).click()
  await page.getByText('Safety by Design').waitFor()
  await shot('04-tour-last')
  await page.getByRole('button', { name: 'Get Started' }).click()

  // Dashboard with a detected context.
  await text('Coding').first().waitFor()
  await page.waitForTimeout(3500)
  await shot('05-dashboard')

  // At the window's minimum size the playing dashboard follows its bottom until the user
  // scrolls up, and then stays where the user left it.
  await page.setViewportSize(MIN_WINDOW)
  const dashboard = page.getByTestId('dashboard-scroll')
  const hint = text('Read and scroll to bottom for beat details')
  const scrollPosition = () =>
    dashboard.evaluate((area) => ({ top: area.scrollTop, below: area.scrollHeight - area.scrollTop - area.clientHeight }))
  await nextStatuses(1)
  if ((await scrollPosition()).below > 1) throw new Error('the playing dashboard did not follow its bottom')
  await dashboard.hover()
  for (let step = 0; step < 6; step++) {
    await page.mouse.wheel(0, -20)
    await page.waitForTimeout(50)
  }
  await nextStatuses(2)
  const scrolledUp = await scrollPosition()
  if (scrolledUp.top !== 0) throw new Error(`the dashboard scrolled back to ${scrolledUp.top} px under the user`)
  if (await hint.isVisible()) throw new Error('the hint stays while the user has scrolled up')
  await shot('05a-dashboard-minimum-top')
  for (let step = 0; step < 6; step++) {
    await page.mouse.wheel(0, 20)
    await page.waitForTimeout(50)
  }
  await nextStatuses(1)
  if ((await scrollPosition()).below > 1 || !(await hint.isVisible())) {
    throw new Error('the dashboard scrolled back down does not follow its bottom with the hint')
  }
  await shot('05b-dashboard-minimum-bottom')
  await page.setViewportSize(WINDOW)

  // The device fails: the red box, the disabled Error button and one toast.
  await page.evaluate(() => (window.__E2E__.fake.audioError = 'ALSA: device "default" disconnected'))
  await page.getByRole('button', { name: /Error/ }).waitFor()
  await shot('06-dashboard-audio-error')
  await page.evaluate(() => {
    const { fake } = window.__E2E__
    fake.audioError = null
    fake.window = { app_name: 'Spotify', window_title: 'Lo-fi Beats to Code To', context_type: 'Music' }
  })
  await text('Paused for Audio').waitFor()
  await shot('07-dashboard-music')
  await page.evaluate(() => {
    window.__E2E__.fake.window = { app_name: 'Code', window_title: 'main.cpp — velmoria', context_type: 'Coding' }
  })
  await text('Coding').first().waitFor()

  // The break overlay takes the focus from the dashboard and gives it back when it goes.
  await dismissToasts()
  await page.getByRole('button', { name: 'Pause' }).focus()
  await page.evaluate(() => window.__E2E__.fake.emit('break-required', null))
  await text('Time for a Break').waitFor()
  if ((await focusedLayer()) !== 'break-layer') throw new Error('focus did not move into the break overlay')
  await expectInputOnlyIn(['break-layer'], ['view-layer', 'toaster-layer'])
  const toggles = await fakeCalls('toggle_playback')
  await text('Time for a Break').click()
  await pressEnterOnCovered('view-layer', 'Pause')
  if ((await fakeCalls('toggle_playback')) !== toggles) throw new Error('Enter reached the dashboard under the break')
  await shot('08-break-overlay')
  await page.getByRole('button', { name: 'I understand' }).click()
  const refocused = await page.evaluate(() => document.activeElement?.textContent)
  if (refocused !== 'Pause') throw new Error(`focus went to ${refocused} after the break, not back to Pause`)
  await dismissToasts()

  // Settings.
  await page.getByRole('link', { name: 'Settings' }).click()
  await text('Default Volume').waitFor()
  const carrier = page.getByRole('slider', { name: 'Carrier Frequency' })
  await carrier.focus()
  await page.keyboard.press('ArrowRight')
  await text('201 Hz').waitFor()
  await page.getByText('Saved').waitFor()
  await shot('09-settings')
  await page.getByRole('switch', { name: /Enable Gamma Band/ }).click()
  await page.getByRole('button', { name: 'I Understand — Enable Gamma' }).scrollIntoViewIfNeeded()
  await shot('10-settings-gamma-confirm')
  await page.getByRole('button', { name: 'I Understand — Enable Gamma' }).click()
  await text('Gamma band enabled — use with caution').waitFor()
  await shot('11-settings-gamma-enabled')
  await dismissToasts()
  await page.evaluate(() => document.querySelector('[class*="overflow-y-auto"]')?.scrollTo(0, 1e6))
  await shot('12-settings-bottom')
  await page.getByRole('button', { name: 'Back' }).click()

  // Mappings.
  await page.getByRole('link', { name: 'Mappings' }).click()
  await text('No custom mappings yet. Add one to override default behavior.').waitFor()
  await shot('13-mappings-empty')
  await page.getByRole('button', { name: 'Add' }).click()
  await page.getByRole('textbox', { name: 'Pattern' }).fill('  Code  ')
  await page.getByRole('combobox', { name: 'Context' }).selectOption('Coding')
  await page.getByRole('combobox', { name: 'Beat type' }).selectOption('Beta')
  await expectSelectsWhole('mapping form at the default size')
  await shot('14-mappings-form')
  await page.setViewportSize(MIN_WINDOW)
  await expectSelectsWhole('mapping form at the minimum size')
  await page.getByRole('combobox', { name: 'Pattern type' }).selectOption('window')
  await page.getByRole('combobox', { name: 'Context' }).selectOption('Music')
  await page.getByRole('combobox', { name: 'Beat type' }).selectOption('Gamma')
  await shot('14a-mappings-form-minimum-longest')
  await page.setViewportSize(WINDOW)
  await page.getByRole('combobox', { name: 'Pattern type' }).selectOption('app')
  await page.getByRole('combobox', { name: 'Context' }).selectOption('Coding')
  await page.getByRole('combobox', { name: 'Beat type' }).selectOption('Beta')
  await page.getByRole('button', { name: 'Save Mapping' }).click()
  await text('💻 Coding → ⚡ Beta 13 Hz').waitFor()
  await page.getByRole('button', { name: 'Add' }).click()
  await page.getByRole('combobox', { name: 'Pattern type' }).selectOption('window')
  await page.getByRole('textbox', { name: 'Pattern' }).fill('YouTube')
  await page.getByRole('combobox', { name: 'Context' }).selectOption('PassiveWatch')
  await page.getByRole('combobox', { name: 'Beat type' }).selectOption('Alpha')
  await page.getByRole('button', { name: 'Save Mapping' }).click()
  await text('📺 Watching → 🌊 Alpha 8 Hz').waitFor()
  await page.getByRole('button', { name: 'Enabled' }).last().click()
  await page.getByRole('button', { name: 'Disabled' }).waitFor()
  await shot('15-mappings-list')
  await page.getByRole('button', { name: 'Back' }).click()

  // Account: signed out, manual entry, browser sign-in, signed in, sign-out.
  await page.getByRole('link', { name: 'Account' }).click()
  await page.getByRole('button', { name: /Sign in with Browser/ }).waitFor()
  await shot('16-account-signed-out')
  await text('🔧 Enter token manually (if auto-redirect fails)').click()
  await page.getByPlaceholder('Paste the JWT token here…').fill('not-a-token')
  await page.getByRole('button', { name: 'Submit' }).click()
  await text('Not a valid token. Make sure you copied the full JWT.').waitFor()
  await shot('17-account-manual-entry')
  await page.getByRole('button', { name: /Sign in with Browser/ }).click()
  await page.getByRole('button', { name: /Waiting for browser…/ }).waitFor()
  await shot('18-account-waiting')
  const opened = await page.evaluate(() => {
    const { fake, makeToken, validClaims } = window.__E2E__
    fake.authServer.token = makeToken(validClaims())
    return fake.openedUrls
  })
  if (!/^https:\/\/velmoria\.app\/auth\/desktop\?state=[0-9a-f]{32}&port=\d+$/.test(opened.at(-1) ?? '')) {
    throw new Error(`unexpected sign-in address: ${opened.at(-1)}`)
  }
  await text('Ada Lovelace').waitFor()
  await shot('19-account-signed-in')
  const stored = await page.evaluate(() => window.__E2E__.secretStore.value !== null)
  if (!stored) throw new Error('the accepted token was not kept in the secret store')
  await page.getByRole('button', { name: 'Sign Out' }).click()
  await page.getByRole('button', { name: /Sign in with Browser/ }).waitFor()
  await page.getByRole('button', { name: 'Back' }).click()

  await page.waitForTimeout(1000)
  await shot('20-dashboard-again')
}

async function main() {
  await mkdir(SHOTS_DIR, { recursive: true })
  const pageDir = await mkdtemp(join(tmpdir(), 'velmoria-walk-'))
  const pageErrors = []
  try {
    await build({ root: UI_DIR, logLevel: 'error', build: { outDir: pageDir, emptyOutDir: true } })
    const fakeShell = await buildFakeShell()
    const server = await servePage(pageDir)
    const baseUrl = `http://127.0.0.1:${server.address().port}/`
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' })
    try {
      const context = await browser.newContext({ viewport: WINDOW })
      await context.addInitScript({ content: fakeShell })
      const page = await context.newPage()
      page.setDefaultTimeout(10000)
      page.on('pageerror', (error) => pageErrors.push(error))
      await walk(page, baseUrl)
    } finally {
      await browser.close()
      server.close()
    }
  } finally {
    await rm(pageDir, { recursive: true, force: true })
  }
  if (pageErrors.length > 0) throw new Error(`script errors on the page:\n${pageErrors.join('\n')}`)
  console.log('walk-through passed')
}

main().catch((error) => {
  console.error(error)
  process.exit(1)
})
