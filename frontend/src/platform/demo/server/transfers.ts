import { lastPathSegment } from "@/lib/paths";
import type { DemoCommands, DemoEmit } from "../../demo-seam";
import type { TransferTask } from "../../records";
import { lastSegment, withoutTrailingSlashes } from "../paths";
import { randomSuffix } from "../random";
import type { RemoteFiles } from "./files";

const stepCount = 8;
const stepMs = 180;
const speedBps = 12_800_000;

type Job = Pick<TransferTask, "sessionId" | "direction" | "fileName" | "localPath" | "remotePath" | "totalBytes">;

function atStep(task: TransferTask, step: number): TransferTask {
  const bytesTransferred = Math.round((task.totalBytes * step) / stepCount);
  return step === stepCount
    ? { ...task, bytesTransferred, speedBps: 0, status: "completed" }
    : { ...task, bytesTransferred, speedBps, status: "running" };
}

/** Transfers that report progress on a timer and move no bytes. They cannot be paused. */
export function transferCommands(files: RemoteFiles, emit: DemoEmit): DemoCommands {
  const activeTransferTimers = new Map<string, { timer: ReturnType<typeof setInterval>; latest: TransferTask }>();

  function forget(taskId: string) {
    clearInterval(activeTransferTimers.get(taskId)?.timer);
    activeTransferTimers.delete(taskId);
  }

  function simulateTransfer(job: Job): string {
    const taskId = `demo-tx-${Date.now()}-${randomSuffix()}`;
    const queued: TransferTask = { taskId, ...job, bytesTransferred: 0, speedBps: 0, status: "queued", error: null };
    let step = 0;
    const active = {
      latest: queued,
      timer: setInterval(() => {
        active.latest = atStep(queued, ++step);
        if (step === stepCount) forget(taskId);
        emit("transfer-progress", active.latest);
      }, stepMs),
    };
    activeTransferTimers.set(taskId, active);
    emit("transfer-progress", queued);
    return taskId;
  }

  return {
    /** Each file appears in the folder at once, with a placeholder as its content. */
    sftp_upload({ sessionId, localPaths, remoteDir }) {
      return localPaths.map((localPath) => {
        const fileName = lastPathSegment(localPath) || "upload.txt";
        const remotePath = `${withoutTrailingSlashes(remoteDir)}/${fileName}`;
        files.sftpWriteText(remotePath, `# Uploaded via Tessaron SFTP\n# File: ${fileName}\n`);
        return simulateTransfer({
          sessionId,
          direction: "upload",
          fileName,
          localPath,
          remotePath,
          totalBytes: 2_450_000,
        });
      });
    },

    sftp_download({ sessionId, remotePath, localDir, isDir }) {
      const fileName = lastSegment(remotePath) || "download";
      const localPath = `${localDir}/${fileName}`;
      const totalBytes = isDir ? 4_200_000 : 1_280_000;
      return [simulateTransfer({ sessionId, direction: "download", fileName, localPath, remotePath, totalBytes })];
    },

    sftp_cancel_transfer({ taskId }) {
      const latest = activeTransferTimers.get(taskId)?.latest;
      if (!latest) return;
      forget(taskId);
      emit("transfer-progress", { ...latest, speedBps: 0, status: "cancelled", error: "Cancelled by user" });
    },
  };
}
