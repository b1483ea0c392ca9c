import { AudioErrorBox } from './dashboard/AudioErrorBox'
import { BeatDetails } from './dashboard/BeatDetails'
import { ContextCard } from './dashboard/ContextCard'
import { DashboardFooter } from './dashboard/DashboardFooter'
import { DashboardHeader } from './dashboard/DashboardHeader'
import { dashboardDisplay } from './dashboard/display'
import { ModeRow } from './dashboard/ModeRow'
import { PlayButton } from './dashboard/PlayButton'
import { ScrollHint } from './dashboard/ScrollHint'
import { useDashboardControls } from './dashboard/useDashboardControls'
import { useDashboardStatus } from './dashboard/useDashboardStatus'
import { useFollowBottom } from './dashboard/useFollowBottom'
import { useSessionTick } from './dashboard/useSessionTick'
import { useStatusPolling } from './dashboard/useStatusPolling'
import { useTrayEvents } from './dashboard/useTrayEvents'
import { VolumeCard } from './dashboard/VolumeCard'

/** The dashboard: the only view that drives the native side while it is shown. */
export function TrayView() {
  const { status, playing, setPlaying, mode, setMode, refresh } = useDashboardStatus()
  useStatusPolling(refresh)
  useSessionTick(playing)
  const { togglePlayback, changeVolume, changeMode } = useDashboardControls({ refresh, setPlaying, setMode })
  useTrayEvents({ togglePlayback, changeMode })
  const { scrollArea, scrolledUp, onScroll } = useFollowBottom(status)

  const shown = dashboardDisplay(status)
  return (
    <div className="flex h-full flex-col">
      <DashboardHeader>
        <PlayButton
          transport={shown.transport}
          playing={playing}
          audioError={shown.audioError}
          onClick={togglePlayback}
        />
      </DashboardHeader>

      <div
        ref={scrollArea}
        onScroll={onScroll}
        data-testid="dashboard-scroll"
        className="min-h-0 flex-1 overflow-y-auto px-4 py-4"
      >
        <div className="mx-auto flex w-full max-w-xl flex-col gap-3">
          {shown.audioError && <AudioErrorBox error={shown.audioError} />}
          <ContextCard shown={shown} playing={playing} />
          <ModeRow mode={mode} autoDetect={shown.autoDetect} onChange={changeMode} />
          <VolumeCard volume={shown.volume} onChange={changeVolume} />
          {shown.showBeat && (
            <BeatDetails carrier={shown.carrier} beatFrequency={shown.beatFrequency} beat={shown.beat} />
          )}
          {playing && <ScrollHint scrolledUp={scrolledUp} />}
        </div>
      </div>

      <DashboardFooter />
    </div>
  )
}
