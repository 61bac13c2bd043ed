import type { ServerMetricsSnapshot } from "@/platform";
import type { Slice } from "../state";

const maxReadings = 60;

export interface TelemetrySlice {
  /** By session, oldest first. */
  telemetryHistory: Record<string, ServerMetricsSnapshot[]>;
  latestTelemetry: Record<string, ServerMetricsSnapshot>;
  pushTelemetry(sessionId: string, snapshot: ServerMetricsSnapshot): void;
}

export const telemetrySlice: Slice<TelemetrySlice> = (set) => ({
  telemetryHistory: {},
  latestTelemetry: {},

  pushTelemetry: (sessionId, snapshot) =>
    set(({ telemetryHistory, latestTelemetry }) => ({
      telemetryHistory: {
        ...telemetryHistory,
        [sessionId]: [...(telemetryHistory[sessionId] ?? []), snapshot].slice(-maxReadings),
      },
      latestTelemetry: { ...latestTelemetry, [sessionId]: snapshot },
    })),
});
