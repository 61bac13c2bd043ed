import { useEffect } from "react";
import { backend } from "@/platform";
import { appStore, type SessionRecord, useAppStore } from "@/store";

const SHORTEST_INTERVAL_MS = 1200;
const USUAL_INTERVAL_MS = 2000;

/** Adds to the session's readings while it is connected and the page is in sight, one poll at a time. */
export function useMetricsPolling({ sessionId, kind, status }: SessionRecord): void {
  const intervalMs = useAppStore((state) => state.settings.telemetryIntervalMs);
  useEffect(() => {
    if (status === "disconnected") return;
    let stopped = false;
    let polling = false;
    async function poll() {
      if (document.hidden || polling) return;
      polling = true;
      // After a failure the last reading stays on show, and the next tick tries again.
      const snapshot = await backend.pollMetrics(kind, sessionId).catch(() => null);
      polling = false;
      if (snapshot && !stopped) appStore.getState().pushTelemetry(sessionId, snapshot);
    }
    void poll();
    const timer = setInterval(poll, Math.max(SHORTEST_INTERVAL_MS, intervalMs || USUAL_INTERVAL_MS));
    document.addEventListener("visibilitychange", poll);
    return () => {
      stopped = true;
      clearInterval(timer);
      document.removeEventListener("visibilitychange", poll);
    };
  }, [sessionId, kind, status, intervalMs]);
}
