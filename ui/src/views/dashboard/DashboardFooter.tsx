const LINKS = [
  ['Settings', '#/settings'],
  ['Mappings', '#/mappings'],
  ['Account', '#/account'],
] as const

export function DashboardFooter() {
  return (
    <footer className="flex shrink-0 items-center justify-center gap-1 border-t border-surface-lighter px-4 py-2">
      {LINKS.map(([text, hash]) => (
        <a
          key={hash}
          href={hash}
          onClick={(e) => {
            e.preventDefault()
            window.location.hash = hash
          }}
          className="rounded-md px-3 py-1.5 text-xs font-medium text-text-secondary transition-colors hover:bg-surface-light hover:text-text-primary focus-visible:ring-2 focus-visible:ring-trance-500 focus-visible:outline-none"
        >
          {text}
        </a>
      ))}
    </footer>
  )
}
