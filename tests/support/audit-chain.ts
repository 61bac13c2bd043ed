// The audit log's format, written a second time so that the program is not checked against itself.

import { createHash, randomUUID } from "node:crypto";
import type { Args, Json } from "./backend";

const HASHED =
  "prevHash id timestampMs clientName hostId hostLabel tool riskLevel decision approvalScope summary ok durationMs";

export function auditHash(entry: Json, version: 1 | 2 = 2): string {
  const values = HASHED.split(" ").map((key) => entry[key] ?? "");
  const text = (version === 1 ? values : ["v2", ...values, entry.error ?? ""]).join("|");
  return createHash("sha256").update(text).digest("hex");
}

/** A valid chain with one record for each set of fields. `version: 1` among them asks for the older hash. */
export function auditChain(records: (Args & { version?: 1 })[]): Json[] {
  let prevHash = "0".repeat(64);
  return records.map(({ version, ...fields }) => {
    const entry = {
      id: randomUUID(),
      timestampMs: Date.now(),
      tool: "ssh_exec",
      summary: "uptime",
      ok: true,
      error: null,
      durationMs: 12,
      clientName: "agent",
      hostId: "h1",
      hostLabel: "web",
      riskLevel: "medium",
      decision: "allow",
      approvalScope: null,
      ...fields,
      prevHash,
    };
    prevHash = auditHash(entry, version);
    return { ...entry, entryHash: prevHash };
  });
}

/** A text stands for its own line. */
export const auditLines = (entries: Json[]) =>
  entries.map((entry) => `${typeof entry === "string" ? entry : JSON.stringify(entry)}\n`).join("");
