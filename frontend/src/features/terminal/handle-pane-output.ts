import type { HighlightRule, TerminalOutput } from "@/platform";
import { appStore, locatePane, supportsSftp } from "@/store";
import { paneStreams } from "./pane-streams";

const noRules: HighlightRule[] = [];

function followDirectory(paneId: string, directory: string) {
  const { tabs, sessions, setSftpTargetPath } = appStore.getState();
  const session = sessions[locatePane(tabs, paneId)?.leaf.sessionId ?? ""];
  if (session && supportsSftp(session)) setSftpTargetPath(session.sessionId, directory);
}

/** Shows one chunk of output under the current settings. Output for a pane that is gone is dropped. */
export function handlePaneOutput({ paneId, data, size }: TerminalOutput): void {
  const { highlightEnabled, highlightRules, autoFollowCwd } = appStore.getState().settings;
  const options = {
    highlightRules: highlightEnabled ? highlightRules : noRules,
    onCwdDetected: autoFollowCwd ? (directory: string) => followDirectory(paneId, directory) : undefined,
  };
  paneStreams.get(paneId)?.output.push(data, options, size);
}
