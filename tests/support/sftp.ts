import { join } from "node:path";
import type { Args, Backend, Json } from "./backend";
import { repositoryRoot, tempDir } from "./folders";
import { type HeadlessOptions, startHeadless } from "./headless";
import { type SshdOptions, startSshd } from "./ssh-server";
import { waitFor } from "./wait";

const FINAL = ["completed", "failed", "cancelled"];

/** The SFTP commands of one session. */
export class RemoteFiles {
  private readonly ends = new Map<string, Json>();

  constructor(
    private readonly app: Backend,
    readonly sessionId: string,
  ) {
    app.on("transfer-progress", (task) => FINAL.includes(task.status) && this.ends.set(task.taskId, task));
  }

  /** Invokes `sftp_<command>`. */
  call(command: string, args: Args): Promise<Json> {
    return this.app.invoke(`sftp_${command}`, { sessionId: this.sessionId, ...args });
  }

  failure(command: string, args: Args): Promise<string> {
    return this.app.failure(`sftp_${command}`, { sessionId: this.sessionId, ...args });
  }

  start(direction: "upload" | "download", source: string, folder: string, isDir = false): Promise<string[]> {
    return direction === "upload"
      ? this.call("upload", { localPaths: [source], remoteDir: folder })
      : this.call("download", { remotePath: source, localDir: folder, isDir });
  }

  /** The last reports of the tasks, once they have all ended. */
  async ended(taskIds: string[]): Promise<Json[]> {
    await waitFor(() => {
      this.app.assertRunning();
      return taskIds.every((id) => this.ends.has(id));
    }, "the transfers to end");
    return taskIds.map((id) => this.ends.get(id));
  }

  async transfer(...request: Parameters<RemoteFiles["start"]>): Promise<Json[]> {
    return this.ended(await this.start(...request));
  }
}

/** The options of an sshd whose SFTP server plays one of the tricks of `sftp-tamper.mjs`. */
export function tampering(trick: string): SshdOptions {
  return { sftp: `${process.execPath} ${join(repositoryRoot, "tests/support/sftp-tamper.mjs")} ${trick}` };
}

/** A session on a new sshd, with an empty folder on either side. */
export async function startSftp(options?: SshdOptions, host?: Args, headless?: HeadlessOptions) {
  const [server, app] = await Promise.all([startSshd(options), startHeadless(headless)]);
  const files = new RemoteFiles(app, (await app.connect(server, host)).sessionId);
  return { server, app, files, local: tempDir("local"), remote: tempDir("remote") };
}
