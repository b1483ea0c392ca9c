// Checked by `npm run typecheck` only; nothing here runs. Each @ts-expect-error line must stay
// an error, so a command map that let these calls through would fail the typecheck.
import { expectTypeOf } from 'vitest'
import { FakeNative } from '../test/fakeNative'
import { invoke } from './bridge'
import type { ContextType, SessionInfo, StatusResponse } from './native'

export function typedCalls(fake: FakeNative) {
  expectTypeOf(invoke('get_status')).resolves.toEqualTypeOf<StatusResponse>()
  expectTypeOf(invoke('tick_session', {})).resolves.toEqualTypeOf<SessionInfo>()
  expectTypeOf(invoke('set_manual_override', { contextType: 'coding' })).resolves.toEqualTypeOf<ContextType | 'auto'>()
  expectTypeOf(invoke('plugin:shell|open', { path: 'https://velmoria.app' })).resolves.toBeNull()

  // @ts-expect-error a name that is not a command
  invoke('get_stauts')
  // @ts-expect-error argument keys are camelCase
  invoke('set_manual_override', { context_type: 'coding' })
  // @ts-expect-error a command with arguments needs them
  invoke('set_volume')
  // @ts-expect-error the volume is a number
  invoke('set_volume', { volume: '0.1' })
  // @ts-expect-error a command without arguments takes none
  invoke('get_status', { verbose: true })
  // @ts-expect-error the result of toggle_playback is a boolean
  invoke('toggle_playback').then((playing) => playing.toFixed())
  invoke('get_status').then((status) => {
    // @ts-expect-error no such transport state
    return status.transport_state === 'stopped'
  })

  // @ts-expect-error the fake answers with the same records
  fake.respond('get_session_info', () => ({ session_active: true }))
  // @ts-expect-error and knows the same names
  fake.fail('get_stauts', 'gone')
}
