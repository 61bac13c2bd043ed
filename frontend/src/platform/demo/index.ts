/**
 * The demo back end. `server/` and `shell/` emulate one Linux server and one switch, for demo sessions on every host;
 * `browser/` stands in for the rest of the back end where the page runs without one.
 */
import type { Demo, DemoEmit } from "../demo-seam";
import { appInfoCommands } from "./browser/app-info";
import { appLockCommands } from "./browser/app-lock";
import { assistantCommands } from "./browser/assistant";
import { batchCommands } from "./browser/batch";
import { cloudCommands } from "./browser/cloud";
import { exchangeCommands } from "./browser/exchange";
import { localFileCommands } from "./browser/local-files";
import { mcpCommands } from "./browser/mcp";
import { recordCommands } from "./browser/records";
import { sshKeyCommands } from "./browser/ssh-keys";
import { createRemoteFiles } from "./server/files";
import { createMetrics } from "./server/metrics";
import { operationCommands } from "./server/operations";
import { sftpCommands } from "./server/sftp";
import { transferCommands } from "./server/transfers";
import { tunnelCommands } from "./server/tunnels";
import { createPanes } from "./shell/panes";

export function createDemo(emit: DemoEmit): Demo {
  const files = createRemoteFiles();
  const panes = createPanes(files, emit);
  const metrics = createMetrics();
  return {
    openPane: panes.openPane,
    commands: {
      ...panes.commands,
      ...metrics.commands,
      ...sftpCommands(files),
      ...transferCommands(files, emit),
      ...tunnelCommands(metrics.tick, emit),
      ...operationCommands,

      ...recordCommands,
      ...appLockCommands,
      ...appInfoCommands,
      ...sshKeyCommands,
      ...localFileCommands(),
      ...mcpCommands(emit),
      ...batchCommands,
      ...assistantCommands,
      ...exchangeCommands,
      ...cloudCommands,
    },
  };
}
