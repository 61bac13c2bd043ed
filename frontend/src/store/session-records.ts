import type { ActiveSessionInfo, HostProtocol } from "@/platform";
import {
  projectDir,
  serverFullName,
  serverName,
  serverUser,
  switchAddress,
  switchName,
} from "@/platform/demo/identity";
import type { SessionRecord } from "./tab-model";
import { makeUiId } from "./ui-id";

export const defaultSessionColor = "#38BDF8";

/** What saved hosts and quick connections have in common. */
export interface ConnectionTarget {
  protocol?: string | null;
  host: string;
  port?: number | null;
  username?: string | null;
  serialBaud?: number | null;
  encoding?: string | null;
}

export function protocolOf({ protocol }: ConnectionTarget): HostProtocol {
  return protocol === "telnet" || protocol === "serial" ? protocol : "ssh";
}

/** "user@host:port", or "device @ baud" for a serial line. */
export function describeTarget(target: ConnectionTarget): string {
  if (target.protocol === "serial") return `${target.host} @ ${target.serialBaud || 115_200}`;
  return `${target.username ? `${target.username}@` : ""}${target.host}:${target.port}`;
}

export function makeDemoSession(protocol: HostProtocol, hostLabel?: string): SessionRecord {
  const looks =
    protocol === "telnet"
      ? { label: switchName, hostLabel: hostLabel ?? `${switchAddress}:23 (Telnet)`, colorTag: "#F59E0B" }
      : { label: serverName, hostLabel: hostLabel ?? `${serverUser}@${serverFullName}:22`, colorTag: "#10B981" };
  const sessionId = makeUiId("demo");
  return { ...looks, sessionId, kind: "demo", protocol, homeDir: projectDir, status: "connected" };
}

export function makeLocalSession(shell: string | undefined, title: string | undefined, homeDir: string): SessionRecord {
  const localShell = shell && shell !== "auto" ? shell : undefined;
  return {
    sessionId: makeUiId("local"),
    kind: "local",
    localShell,
    label: title?.trim() || (localShell ? `Local · ${localShell}` : "Local Shell"),
    hostLabel: "localhost",
    colorTag: "#A78BFA",
    homeDir,
    status: "connected",
  };
}

/** The record of an SSH session that the back end lists, keeping all that only this page knows about it. */
export function listedSession(info: ActiveSessionInfo, earlier: SessionRecord | undefined): SessionRecord {
  return {
    sessionId: info.sessionId,
    kind: "ssh",
    protocol: "ssh",
    label: info.hostLabel,
    colorTag: defaultSessionColor,
    ...earlier,
    hostLabel: describeTarget(info),
    hostId: earlier?.hostId ?? info.sourceHostId ?? undefined,
    homeDir: info.homeDir || earlier?.homeDir || "",
    status: "connected",
  };
}
