export function AudioErrorBox({ error }: { error: string }) {
  return (
    <div className="rounded-lg border border-red-600/40 bg-red-900/30 px-3 py-2 text-xs text-red-300">
      ⚠️ {error}
    </div>
  )
}
