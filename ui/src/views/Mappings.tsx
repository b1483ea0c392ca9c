// Placeholder until the mappings view lands.
export function MappingsView({ onBack }: { onBack: () => void }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4 text-text-secondary">
      <p>Mappings</p>
      <button type="button" onClick={onBack}>
        Back
      </button>
    </div>
  )
}
