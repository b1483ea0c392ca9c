import { fireEvent, render, screen } from '@testing-library/react'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { APP_VERSION } from '../lib/appVersion'
import { installFakeNative, type FakeNative } from '../test/fakeNative'
import { currentToasts } from '../lib/toast'
import { advance } from '../test/timers'
import { SettingsView } from './Settings'

async function renderSettings(setup: (fake: FakeNative) => void = () => {}) {
  const fake = installFakeNative()
  setup(fake)
  const onBack = vi.fn()
  render(<SettingsView onBack={onBack} />)
  return { fake, onBack }
}

function gammaSwitch() {
  return screen.getByRole('switch', { name: /Enable Gamma Band/ })
}

afterEach(() => {
  vi.useRealTimers()
})

describe('SettingsView', () => {
  it('shows the stored preferences once they arrive', async () => {
    await renderSettings()
    expect(screen.getByText('Loading...')).toBeInTheDocument()
    expect(await screen.findByText('10%')).toBeInTheDocument()
    expect(screen.getByText('200 Hz')).toBeInTheDocument()
    expect(screen.getByText('Every 3s')).toBeInTheDocument()
    expect(screen.getByRole('switch', { name: /Auto-start on login/ })).toHaveAttribute('aria-checked', 'true')
    expect(screen.getByRole('switch', { name: /Usage Telemetry/ })).toHaveAttribute('aria-checked', 'false')
    expect(screen.getByText(`Velmoria v${APP_VERSION} ·`)).toBeInTheDocument()
  })

  it.each([
    ['Detection Interval', '7', 'detection_interval_secs', 'Every 7s'],
    ['Carrier Frequency', '250', 'carrier_frequency', '250 Hz'],
    ['Default Volume', '0.05', 'volume', '20%'],
  ])('moving %s to %s saves the text and shows the new value', async (label, input, key, shown) => {
    const { fake } = await renderSettings()
    fireEvent.change(await screen.findByRole('slider', { name: label }), { target: { value: input } })
    expect(await screen.findByText(shown)).toBeInTheDocument()
    expect(fake.callsOf('save_pref')).toEqual([{ key, value: input }])
    expect(screen.getByText('Saved')).toBeInTheDocument()
    const carrierCalls = key === 'carrier_frequency' ? [{ freq: 250 }] : []
    expect(fake.callsOf('set_carrier_frequency')).toEqual(carrierCalls)
  })

  it('saves a switch as "true" or "false"', async () => {
    const { fake } = await renderSettings()
    const minimize = await screen.findByRole('switch', { name: /Minimize to system tray/ })
    fireEvent.click(minimize)
    await vi.waitFor(() => expect(minimize).toHaveAttribute('aria-checked', 'false'))
    fireEvent.click(screen.getByText('Usage Telemetry'))
    await vi.waitFor(() =>
      expect(screen.getByRole('switch', { name: /Usage Telemetry/ })).toHaveAttribute('aria-checked', 'true'),
    )
    expect(fake.callsOf('save_pref')).toEqual([
      { key: 'minimize_to_tray', value: 'false' },
      { key: 'telemetry_opt_in', value: 'true' },
    ])
  })

  it('keeps the stored value when a save fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    await renderSettings((fake) => fake.fail('save_pref', 'database is locked'))
    fireEvent.change(await screen.findByRole('slider', { name: 'Detection Interval' }), { target: { value: '9' } })
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Save failed:', 'database is locked'))
    expect(screen.getByText('Every 3s')).toBeInTheDocument()
    expect(screen.queryByText('Saved')).not.toBeInTheDocument()
  })

  it('still saves the carrier when the running beat cannot follow', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { fake } = await renderSettings((fake) => fake.fail('set_carrier_frequency', 'no engine'))
    fireEvent.change(await screen.findByRole('slider', { name: 'Carrier Frequency' }), { target: { value: '300' } })
    expect(await screen.findByText('300 Hz')).toBeInTheDocument()
    expect(fake.storedPrefs.carrier_frequency).toBe('300')
    expect(error).toHaveBeenCalledWith(expect.any(String), 'no engine')
  })

  it('hides the saved indicator 2000 ms after the first of two saves', async () => {
    vi.useFakeTimers()
    await renderSettings()
    await advance()
    const slider = screen.getByRole('slider', { name: 'Detection Interval' })
    fireEvent.change(slider, { target: { value: '5' } })
    await advance(1000)
    fireEvent.change(slider, { target: { value: '6' } })
    await advance(900)
    expect(screen.getByText('Saved')).toBeInTheDocument()
    await advance(200)
    expect(screen.queryByText('Saved')).not.toBeInTheDocument()
  })

  it('shows the load failure with a way back instead of waiting forever', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { onBack } = await renderSettings((fake) => fake.fail('get_prefs', 'Failed to open database: disk I/O error'))
    expect(await screen.findByText(/Failed to open database: disk I\/O error/)).toBeInTheDocument()
    expect(screen.queryByText('Loading...')).not.toBeInTheDocument()
    expect(error).toHaveBeenCalled()
    fireEvent.click(screen.getByRole('button', { name: 'Back' }))
    expect(onBack).toHaveBeenCalledTimes(1)
  })

  describe('Gamma band', () => {
    it('asks for confirmation and calls nothing on Cancel', async () => {
      const { fake } = await renderSettings()
      fireEvent.click(await screen.findByRole('switch', { name: /Enable Gamma Band/ }))
      expect(
        screen.getByText('⚠️ Gamma frequencies may cause headaches or anxiety. Confirm you understand the risks.'),
      ).toBeInTheDocument()
      fake.clearCalls()
      fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))
      expect(gammaSwitch()).toHaveAttribute('aria-checked', 'false')
      expect(fake.calls).toEqual([])
    })

    it('enables Gamma after the two confirmations and cannot be switched off again', async () => {
      const { fake } = await renderSettings()
      fireEvent.click(await screen.findByRole('switch', { name: /Enable Gamma Band/ }))
      fake.clearCalls()
      fireEvent.click(screen.getByRole('button', { name: 'I Understand — Enable Gamma' }))
      await vi.waitFor(() => expect(gammaSwitch()).toHaveAttribute('aria-checked', 'true'))
      expect(fake.commandNames()).toEqual(['confirm_gamma_warning', 'enable_gamma'])
      expect(currentToasts()).toContainEqual(
        expect.objectContaining({
          prefix: 'velmoria:audio',
          message: 'Gamma band enabled — use with caution',
          level: 'warning',
        }),
      )
      fireEvent.click(gammaSwitch())
      expect(gammaSwitch()).toHaveAttribute('aria-checked', 'true')
      expect(screen.queryByRole('button', { name: 'Cancel' })).not.toBeInTheDocument()
    })

    it('keeps the confirmation step and shows the error when enabling fails', async () => {
      await renderSettings((fake) => fake.fail('enable_gamma', 'Failed to save gamma preference: disk full'))
      fireEvent.click(await screen.findByRole('switch', { name: /Enable Gamma Band/ }))
      fireEvent.click(screen.getByRole('button', { name: 'I Understand — Enable Gamma' }))
      await vi.waitFor(() =>
        expect(currentToasts()).toContainEqual(
          expect.objectContaining({ message: 'Failed to save gamma preference: disk full', level: 'error' }),
        ),
      )
      expect(screen.getByRole('button', { name: 'I Understand — Enable Gamma' })).toBeInTheDocument()
    })

    it('shows the switch on when the native side reports Gamma enabled', async () => {
      await renderSettings((fake) => {
        fake.gammaConfirmed = true
        fake.gammaEnabled = true
      })
      await vi.waitFor(() => expect(gammaSwitch()).toHaveAttribute('aria-checked', 'true'))
    })
  })
})
