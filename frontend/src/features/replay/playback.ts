import { createStore } from "zustand";
import { clamp } from "@/lib/numbers";
import type { Cast, Frame, ScreenPiece, ScreenSize } from "./cast";

export const speeds = [1, 2, 4, 8];

const startDelayMs = 10;
const shortestGapMs = 4;
/** Longer pauses are played as this many seconds. */
const longestGap = 2;

export interface PlaybackScreen {
  write(piece: ScreenPiece): void;
  /** Shows what the pieces leave on an empty screen of `size`, or of the screen's own size. */
  replace(pieces: ScreenPiece[], size: ScreenSize | undefined): void;
}

/** Plays frames to a screen in their own rhythm. */
export class Playback {
  readonly state = createStore(() => ({ hasFrames: false, duration: 0, time: 0, playing: false, speed: 2 }));
  #screen?: PlaybackScreen;
  #frames: Frame[] = [];
  #size?: ScreenSize;
  #next = 0;
  #timer?: ReturnType<typeof setTimeout>;

  /** The screen catches up with what has been played. */
  attach(screen: PlaybackScreen | undefined): void {
    this.#screen = screen;
    this.#redraw();
  }

  /** Starts over with another recording. */
  load({ frames, size }: Cast): void {
    this.pause();
    this.#frames = frames;
    this.#size = size;
    this.#next = 0;
    const hasFrames = frames.some(({ piece }) => typeof piece === "string");
    this.state.setState({ hasFrames, duration: frames.at(-1)?.t ?? 0, time: 0 });
    this.#redraw();
    this.#play();
  }

  pause(): void {
    clearTimeout(this.#timer);
    this.state.setState({ playing: false });
  }

  toggle(): void {
    if (this.#next >= this.#frames.length) this.restart();
    else if (this.state.getState().playing) this.pause();
    else this.#play();
  }

  restart(): void {
    this.seek(0);
    this.#play();
  }

  /** Shows everything up to `time` at once, and pauses there. */
  seek(time: number): void {
    this.pause();
    this.#next = this.#frames.findLastIndex(({ t }) => t <= time) + 1;
    this.state.setState({ time });
    this.#redraw();
  }

  setSpeed(speed: number): void {
    this.state.setState({ speed });
    if (this.state.getState().playing) this.#play();
  }

  #redraw(): void {
    const played = this.#frames.slice(0, this.#next);
    this.#screen?.replace(
      played.map(({ piece }) => piece),
      this.#size,
    );
  }

  #play(): void {
    if (this.#next >= this.#frames.length) return;
    this.state.setState({ playing: true });
    this.#stepAfter(startDelayMs);
  }

  #stepAfter(delayMs: number): void {
    clearTimeout(this.#timer);
    this.#timer = setTimeout(() => this.#step(), delayMs);
  }

  #step(): void {
    const frame = this.#frames[this.#next++];
    const following = this.#frames.at(this.#next);
    this.#screen?.write(frame.piece);
    this.state.setState({ time: frame.t, playing: following !== undefined });
    if (!following) return;
    const gap = clamp(following.t - frame.t, 0, longestGap);
    this.#stepAfter(Math.max(shortestGapMs, Math.round((gap * 1000) / this.state.getState().speed)));
  }
}
