// Placeholder until the settings view lands.
export function SettingsView({ onBack }: { onBack: () => void }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4 text-text-secondary">
      <p>Settings</p>
      <button type="button" onClick={onBack}>
        Back
      </button>
    </div>
  )
}
