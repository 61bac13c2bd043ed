import { renderHook } from "@testing-library/react";
import { expect, onTestFinished, test, vi } from "vitest";
import { backend, type ServerMetricsSnapshot } from "@/platform";
import { appStore, type SessionRecord } from "@/store";
import { useMetricsPolling } from "./use-metrics-polling";

test("polls one at a time, and only while the page is in sight and the session connected", async () => {
  vi.useFakeTimers();
  onTestFinished(() => void vi.useRealTimers());
  let answer = (_snapshot: ServerMetricsSnapshot) => {};
  const poll = vi.spyOn(backend, "pollMetrics").mockImplementation(() => new Promise((resolve) => (answer = resolve)));
  const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(false);
  const pollsAfter = async (ms: number) => (await vi.advanceTimersByTimeAsync(ms)) && poll.mock.calls.length;
  const session = { kind: "ssh", sessionId: "s", status: "connected" } as SessionRecord;
  const snapshot = {} as ServerMetricsSnapshot;

  const { rerender } = renderHook(useMetricsPolling, { initialProps: session });
  expect(await pollsAfter(10_000)).toBe(1);
  answer(snapshot);
  expect(await pollsAfter(2000)).toBe(2);

  hidden.mockReturnValue(true);
  answer(snapshot);
  expect(await pollsAfter(10_000)).toBe(2);
  hidden.mockReturnValue(false);
  document.dispatchEvent(new Event("visibilitychange"));
  expect(await pollsAfter(0)).toBe(3);

  rerender({ ...session, status: "disconnected" });
  answer(snapshot);
  expect(await pollsAfter(10_000)).toBe(3);
  expect(appStore.getState().telemetryHistory.s).toHaveLength(2);
});
