import { CodeXml, FolderKanban, type LucideIcon, Server } from "lucide-react";
import { type HostView, isHarmonyBridge, type Snippet, type WorkspaceProfile } from "@/platform";
import type { AppState } from "@/store";
import { describeTarget } from "@/store/session-records";
import type { Tone } from "@/ui";
import { askForVariables, reportSending } from "../snippets/run-snippet";
import { furtherActions, leadingActions } from "./palette-actions";

export interface PaletteEntry {
  id: string;
  /** The badge, which is searched too. */
  kind: string;
  title: string;
  subtitle: string;
  icon: LucideIcon;
  tone: Tone;
  run: (state: AppState) => unknown;
}

const maxMatches = 16;
const hostKinds = { ssh: "SSH Host", telnet: "Telnet", serial: "Serial" };

const hostEntry = (host: HostView): PaletteEntry => ({
  id: `host-${host.id}`,
  kind: hostKinds[host.protocol] ?? hostKinds.ssh,
  title: host.name,
  subtitle: `${describeTarget(host)} (${host.group})`,
  icon: Server,
  tone: "accent",
  run: (state) => state.connectSavedHost(host),
});

const snippetEntry = (snippet: Snippet): PaletteEntry => ({
  id: `snp-${snippet.id}`,
  kind: "Snippet",
  title: snippet.title,
  subtitle: snippet.command,
  icon: CodeXml,
  tone: "warning",
  run: (state) =>
    askForVariables(snippet, "pane") || reportSending(state.sendCommandToActive(snippet.command, snippet.autoEnter)),
});

const workspaceEntry = ({ id, name, hostIds, openSftp }: WorkspaceProfile): PaletteEntry => ({
  id: `ws-${id}`,
  kind: "Workspace",
  title: `启动工作区：${name}`,
  subtitle: `一键打开 ${hostIds.length} 台主机${openSftp ? " + SFTP 工作区" : ""}`,
  icon: FolderKanban,
  tone: "violet",
  run: (state) => state.launchWorkspace(id),
});

export interface PaletteSources {
  hosts: HostView[];
  snippets: Snippet[];
  workspaces: WorkspaceProfile[];
}

/** Hosts, then snippets, then actions: a few of each without a query, else those that contain it. */
export function findPaletteEntries(search: string, { hosts, snippets, workspaces }: PaletteSources): PaletteEntry[] {
  const query = search.trim().toLowerCase();
  const actions = [...leadingActions, ...workspaces.map(workspaceEntry), ...furtherActions].filter(
    ({ id }) => id !== "act-local" || !isHarmonyBridge(),
  );
  if (!query)
    return [...hosts.slice(0, 6).map(hostEntry), ...snippets.slice(0, 4).map(snippetEntry), ...actions.slice(0, 8)];
  return [...hosts.map(hostEntry), ...snippets.map(snippetEntry), ...actions]
    .filter(({ title, subtitle, kind }) => [title, subtitle, kind].some((text) => text.toLowerCase().includes(query)))
    .slice(0, maxMatches);
}
