// Placeholder until the account view lands.
export function AccountView({ onBack }: { onBack: () => void }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4 text-text-secondary">
      <p>Account</p>
      <button type="button" onClick={onBack}>
        Back
      </button>
    </div>
  )
}
