// The only way components talk to the native side. The shell injects window.__SHELL__
// at document start; without it (a plain browser) every call fails like a rejected command.
import type { CommandArgs, CommandName, CommandResult, NoArgs } from './commands'

export interface ShellEvent<T> {
  event: string
  id: number
  payload: T
}

interface Shell {
  invoke(cmd: string, args?: object): Promise<unknown>
  listen(event: string, handler: (e: ShellEvent<unknown>) => void): Promise<() => void>
}

declare global {
  interface Window {
    __SHELL__?: Shell
  }
}

const NO_SHELL = 'Native bridge unavailable'

/** A command without arguments may leave them out; they then go as an empty object. */
type ArgsParameter<C extends CommandName> = C extends CommandName
  ? CommandArgs<C> extends NoArgs
    ? [args?: NoArgs]
    : [args: CommandArgs<C>]
  : never

export function invoke<C extends CommandName>(cmd: C, ...args: ArgsParameter<C>): Promise<CommandResult<C>> {
  const shell = window.__SHELL__
  if (!shell) return Promise.reject(NO_SHELL)
  return shell.invoke(cmd, args[0] ?? {}) as Promise<CommandResult<C>>
}

export function listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<() => void> {
  const shell = window.__SHELL__
  if (!shell) return Promise.reject(NO_SHELL)
  return shell.listen(event, handler as (e: ShellEvent<unknown>) => void)
}
