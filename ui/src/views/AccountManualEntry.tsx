import { useState } from 'react'

/** The collapsible fallback for pasting the token the sign-in page shows. */
export function AccountManualEntry({ onSubmit }: { onSubmit: (text: string) => void }) {
  const [text, setText] = useState('')
  return (
    <details className="rounded-xl border border-surface-lighter bg-surface-light/60 text-left">
      <summary className="cursor-pointer px-3 py-2.5 text-[10px] text-text-secondary select-none hover:text-text-primary">
        🔧 Enter token manually (if auto-redirect fails)
      </summary>
      <div className="space-y-3 px-3 pb-3">
        <div className="space-y-1 rounded-lg border border-trance-500/20 bg-trance-600/10 p-2.5 text-[10px] leading-relaxed text-text-secondary">
          <p className="font-semibold text-text-primary">Quick guide:</p>
          <p>
            1. On the sign-in page, look for the <span className="text-trance-300">token box</span> after signing in
          </p>
          <p>
            2. Click <span className="font-mono text-trance-300">📋 Copy Token</span> on that page
          </p>
          <p>
            3. Paste (
            <kbd className="rounded border border-surface-lighter bg-surface px-1 font-mono text-[9px] text-text-primary">
              Ctrl+V
            </kbd>
            ) into the box below → click Submit
          </p>
        </div>
        <div className="flex gap-2">
          <textarea
            id="manual-token-input"
            aria-label="Token"
            value={text}
            onChange={(event) => setText(event.target.value)}
            placeholder="Paste the JWT token here…"
            spellCheck={false}
            className="h-14 flex-1 resize-none rounded-lg border border-surface-lighter bg-surface p-2 font-mono text-[11px] text-text-primary outline-none focus:border-trance-500"
          />
          <button
            type="button"
            onClick={() => onSubmit(text)}
            className="self-stretch rounded-lg bg-trance-600 px-3 text-xs font-medium text-white transition-colors hover:bg-trance-500"
          >
            Submit
          </button>
        </div>
        <p className="text-[9px] leading-relaxed text-text-secondary">
          Token expires in ~24 hours. If the browser can't reach the desktop app, the sign-in page shows a token you
          can copy-paste here.
        </p>
      </div>
    </details>
  )
}
