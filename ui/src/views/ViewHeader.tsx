import type { ReactNode } from 'react'
import { ArrowLeft } from 'lucide-react'
import { Button } from '../components/Button'

/** The header that stays on top while a secondary view scrolls: settings, mappings and account share it. */
export function ViewHeader({ title, onBack, children }: { title: string; onBack: () => void; children?: ReactNode }) {
  return (
    <header className="sticky top-0 z-10 flex items-center gap-2 border-b border-surface-lighter bg-surface/95 px-3 py-3 backdrop-blur-sm">
      <Button variant="ghost" size="sm" aria-label="Back" className="px-2" onClick={onBack}>
        <ArrowLeft size={16} />
      </Button>
      <h1 className="text-base font-semibold text-text-primary">{title}</h1>
      {children}
    </header>
  )
}
