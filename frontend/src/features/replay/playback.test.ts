import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { parseCast, type ScreenPiece } from "./cast";
import { Playback } from "./playback";

const cast = [
  '{"version":2,"width":48,"height":20}',
  '[0.1,"o","a"]',
  '[0.1,"r","80x24"]',
  '[0.2,"i","typed"]',
  "not json",
  '[0.3,"r","0x24"]',
  '["soon","o","never"]',
  '[30.1,"o","b"]\r',
  '[60.1,"o","c"]',
  "",
].join("\n");

function start(text = cast) {
  const playback = new Playback();
  // A size shows as [COLSxROWS] where it was applied.
  const shownAs = (piece: ScreenPiece) => (typeof piece === "string" ? piece : `[${piece.cols}x${piece.rows}]`);
  const screen = {
    shown: "",
    write(more: ScreenPiece) {
      screen.shown += shownAs(more);
    },
    replace(all: ScreenPiece[], size?: ScreenPiece) {
      screen.shown = [...(size ? [size] : []), ...all].map(shownAs).join("");
    },
  };
  playback.attach(screen);
  playback.load(parseCast(text));
  const after = (ms: number) => vi.advanceTimersByTime(ms) && screen.shown;
  return { playback, after };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

test.each([
  [2, 1000],
  [8, 250],
])("at %ix a long pause takes %i ms, and only output and sizes are shown, from the header's on", (speed, gapMs) => {
  const { playback, after } = start();
  playback.setSpeed(speed);
  const steps = [after(10), after(4), after(gapMs - 1), after(1), after(gapMs)];
  expect(steps).toEqual(["a", "a[80x24]", "a[80x24]", "a[80x24]b", "a[80x24]bc"].map((shown) => `[48x20]${shown}`));
  expect(playback.state.getState()).toMatchObject({ playing: false, time: 60.1, duration: 60.1 });
});

test("seeking pauses at exactly that output, and playing after the end starts over", () => {
  const { playback, after } = start();
  playback.seek(30.1);
  expect(after(60_000)).toBe("[48x20]a[80x24]b");
  playback.toggle();
  expect(after(10)).toBe("[48x20]a[80x24]bc");
  playback.toggle();
  expect(after(10)).toBe("[48x20]a");
  playback.toggle();
  expect(after(60_000)).toBe("[48x20]a");
});

test("a recording without output does not start", () => {
  const { playback } = start('{"version":2}\n');
  playback.restart();
  expect(playback.state.getState()).toMatchObject({ hasFrames: false, playing: false, duration: 0 });
});
