export function OnboardingTour({ onComplete }: { onComplete: () => void }) {
  return (
    <div className="fixed inset-0 z-40 bg-surface">
      <button type="button" onClick={onComplete}>
        Get Started
      </button>
    </div>
  )
}
