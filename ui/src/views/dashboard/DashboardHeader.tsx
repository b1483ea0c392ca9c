import type { ReactNode } from 'react'
import { Logo } from '../../components/Logo'

/** The logo and the name, with the Play/Pause button on the right. */
export function DashboardHeader({ children }: { children: ReactNode }) {
  return (
    <header className="flex shrink-0 items-center justify-between border-b border-surface-lighter px-4 py-3">
      <div className="flex items-center gap-2">
        <Logo size={22} />
        <h1 className="text-base font-semibold tracking-tight">Velmoria</h1>
      </div>
      {children}
    </header>
  )
}
