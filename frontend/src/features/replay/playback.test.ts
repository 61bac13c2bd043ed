import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { parseCast } from "./cast";
import { Playback } from "./playback";

const cast = [
  '{"version":2}',
  '[0.1,"o","a"]',
  '[0.2,"i","typed"]',
  "not json",
  '[0.3,"r","80x24"]',
  '["soon","o","never"]',
  '[30.1,"o","b"]\r',
  '[60.1,"o","c"]',
  "",
].join("\n");

function start(text = cast) {
  const playback = new Playback();
  const screen = {
    shown: "",
    write(more: string) {
      screen.shown += more;
    },
    replace(all: string) {
      screen.shown = all;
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
])("at %ix a long pause takes %i ms, and only output is shown", (speed, gapMs) => {
  const { playback, after } = start();
  playback.setSpeed(speed);
  expect([after(10), after(gapMs - 1), after(1), after(gapMs)]).toEqual(["a", "a", "ab", "abc"]);
  expect(playback.state.getState()).toMatchObject({ playing: false, time: 60.1, duration: 60.1 });
});

test("seeking pauses at exactly that output, and playing after the end starts over", () => {
  const { playback, after } = start();
  playback.seek(30.1);
  expect(after(60_000)).toBe("ab");
  playback.toggle();
  expect(after(10)).toBe("abc");
  playback.toggle();
  expect(after(10)).toBe("a");
  playback.toggle();
  expect(after(60_000)).toBe("a");
});

test("a recording without output does not start", () => {
  const { playback } = start('{"version":2}\n');
  playback.restart();
  expect(playback.state.getState()).toMatchObject({ hasFrames: false, playing: false, duration: 0 });
});
