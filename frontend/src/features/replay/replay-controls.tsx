import { Pause, Play, RotateCcw } from "lucide-react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { IconButton, Segmented } from "@/ui";
import { formatPosition } from "./cast";
import { type Playback, speeds } from "./playback";

const speedOptions = speeds.map((value) => ({ value, label: `${value}x` }));

interface ReplayControlsProps {
  playback: Playback;
  hasSelection: boolean;
  /** Further buttons, at the right end. */
  children?: ReactNode;
}

export function ReplayControls({ playback, hasSelection, children }: ReplayControlsProps) {
  const { hasFrames, duration, time, playing, speed } = useStore(playback.state);
  return (
    <div className="flex shrink-0 flex-wrap items-center gap-2 border-t bg-elevated px-3 py-2">
      <IconButton
        icon={playing ? Pause : Play}
        label={playing ? "暂停" : "播放"}
        tone="accent"
        disabled={!hasFrames}
        onClick={() => playback.toggle()}
      />
      <IconButton icon={RotateCcw} label="重头播放" disabled={!hasSelection} onClick={() => playback.restart()} />
      <span className="font-mono-code text-2xs text-secondary">
        {formatPosition(time)} / {formatPosition(duration)}
      </span>
      <input
        type="range"
        aria-label="播放进度"
        min={0}
        max={Math.max(0.1, duration)}
        step={0.1}
        value={Math.min(time, duration)}
        disabled={duration === 0}
        onChange={({ target }) => {
          // The steps stop short of a duration that is no multiple of them.
          playback.seek(duration - target.valueAsNumber < 0.1 ? duration : target.valueAsNumber);
        }}
        className="min-w-24 grow accent-accent"
      />
      <Segmented
        label="播放速度"
        compact
        value={speed}
        options={speedOptions}
        onChange={(value) => playback.setSpeed(value)}
      />
      {children}
    </div>
  );
}
