import { useEffect } from 'react'

export function SafetyGate({ onComplete }: { onComplete: () => void }) {
  useEffect(() => onComplete(), [onComplete])
  return null
}
