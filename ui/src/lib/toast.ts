// The one piece of state shared across components: the list of toasts on screen.

export interface Toast {
  id: number
  message: string
  level: string
  prefix: string
}

type Subscriber = (toasts: Toast[]) => void

const TOAST_LIFETIME_MS = 6000

let counter = 0
let toasts: Toast[] = []
const subscribers = new Set<Subscriber>()

function publish() {
  for (const subscriber of subscribers) subscriber([...toasts])
}

export function addToast(prefix: string, message: string, level = 'error'): void {
  counter += 1
  const id = counter
  toasts.push({ id, message, level, prefix })
  publish()
  setTimeout(() => removeToast(id), TOAST_LIFETIME_MS)
}

export function removeToast(id: number): void {
  if (!toasts.some((toast) => toast.id === id)) return
  toasts = toasts.filter((toast) => toast.id !== id)
  publish()
}

export function currentToasts(): Toast[] {
  return [...toasts]
}

export function subscribeToasts(subscriber: Subscriber): () => void {
  subscribers.add(subscriber)
  return () => {
    subscribers.delete(subscriber)
  }
}

/** Drops every toast at once; the test setup starts each test with an empty list. */
export function clearToasts(): void {
  toasts = []
  publish()
}
