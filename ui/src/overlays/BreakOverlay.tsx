export function BreakOverlay({ onDismiss }: { onDismiss: () => void }) {
  return (
    <div className="fixed inset-0 z-50">
      <button type="button" onClick={onDismiss}>
        I understand
      </button>
    </div>
  )
}
