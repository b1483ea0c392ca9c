import {
  createContext,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  type ReactNode,
  type RefObject,
} from 'react'

interface LayerState {
  covered: boolean
  box: RefObject<HTMLDivElement | null>
}

const LayerContext = createContext<LayerState | null>(null)

/**
 * One of the page's stacked layers: the toasts, the gate, the tour, the break overlay or the
 * view. A covered layer is inert, so neither Tab nor a click reaches the controls it hides.
 * Uncovered again, it gets back the focus it held when it was covered, unless focus has
 * found a place of its own meanwhile.
 *
 * What covers a layer (the gate or the break overlay) dims it and blurs it lightly. The blur
 * is the covered layer's own filter rather than the cover's backdrop filter: the window draws
 * without GPU compositing, where WebKit paints no backdrop filter.
 */
export function Layer({ name, covered, children }: { name: string; covered: boolean; children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null)
  const focusBeforeCover = useRef<HTMLElement | null>(null)

  // A layout effect, so that the focus is read before the browser drops it from the inert layer.
  useLayoutEffect(() => {
    const active = document.activeElement
    if (covered) {
      focusBeforeCover.current = active instanceof HTMLElement && box.current?.contains(active) ? active : null
      return
    }
    const earlier = focusBeforeCover.current
    focusBeforeCover.current = null
    if (earlier?.isConnected && (active === null || active === document.body)) earlier.focus({ preventScroll: true })
  }, [covered])

  const state = useMemo(() => ({ covered, box }), [covered])
  return (
    <LayerContext.Provider value={state}>
      <div
        ref={box}
        inert={covered}
        data-testid={`${name}-layer`}
        className={covered ? 'contents *:blur-sm' : 'contents'}
      >
        {children}
      </div>
    </LayerContext.Provider>
  )
}

/**
 * Moves focus to `target` once it is `shown` and its layer is on top, unless focus is
 * already somewhere in that layer; so a layer that appears, or comes back on top, takes
 * the keyboard from the layers it covers.
 */
export function useFocusWhenOnTop(target: RefObject<HTMLElement | null>, shown = true) {
  const layer = useContext(LayerContext)
  const covered = layer?.covered ?? false
  useEffect(() => {
    const element = target.current
    if (!shown || covered || !element) return
    if (layer?.box.current?.contains(document.activeElement)) return
    element.focus({ preventScroll: true })
  }, [shown, covered, target, layer])
}
