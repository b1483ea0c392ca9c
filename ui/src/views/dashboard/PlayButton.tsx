import { Pause, Play } from 'lucide-react'
import { Button } from '../../components/Button'
import type { TransportState } from '../../lib/native'

function PlayButtonContent({ transport, playing }: { transport: TransportState; playing: boolean }) {
  if (transport === 'loading') {
    return (
      <>
        <span className="h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent" />
        Starting…
      </>
    )
  }
  if (transport === 'error') {
    return (
      <>
        <span className="text-red-400">⚠</span>
        Error
      </>
    )
  }
  return playing ? (
    <>
      <Pause className="h-3.5 w-3.5" />
      Pause
    </>
  ) : (
    <>
      <Play className="h-3.5 w-3.5" />
      Play
    </>
  )
}

function playButtonTooltip(transport: TransportState, audioError: string | null): string | undefined {
  if (transport === 'loading') return 'Audio engine starting…'
  if (transport === 'error') return audioError || 'Audio error — check your output device'
  if (transport === 'idle') return 'No beat profile. Select a context mode below.'
  return undefined
}

export function PlayButton({
  transport,
  playing,
  audioError,
  onClick,
}: {
  transport: TransportState
  playing: boolean
  audioError: string | null
  onClick: () => void
}) {
  return (
    <Button
      size="sm"
      variant={playing ? 'primary' : 'secondary'}
      disabled={transport === 'loading' || transport === 'error'}
      title={playButtonTooltip(transport, audioError)}
      onClick={onClick}
    >
      <PlayButtonContent transport={transport} playing={playing} />
    </Button>
  )
}
