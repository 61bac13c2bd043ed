import { toast } from "sonner";
import { concatBytes } from "@/lib/bytes";
import { backend, bytesToBase64, type ZmodemSavedFile } from "@/platform";
import { toastError } from "@/ui";
import { Exchange, type ExchangeEnd } from "./exchange";
import { type FrameEvent, frames } from "./frame-reader";

export const zmodemReceiveLimit = 64 * 1024 * 1024;
export const silenceLimitMs = 10_000;
/** A sender answers at once: one that has not after this long was none. */
export const firstReplyMs = 5000;
/** How often the same data is asked for again. */
const retryLimit = 10;
const furtherFilesNamed = 5;

function reportSaved([first, ...others]: ZmodemSavedFile[]) {
  const describe = ({ path, size }: ZmodemSavedFile) => `${path} (${size} B)`;
  const further = others.slice(0, furtherFilesNamed).map(describe);
  if (others.length > furtherFilesNamed) further.push(`… 共 ${others.length + 1} 个文件`);
  toast.success(`ZMODEM (sz) 接收完成 → ${describe(first)}`, {
    description: further.join("\n") || undefined,
    descriptionClassName: "whitespace-pre-line",
  });
}

/** Answers a remote `sz` and captures what it sends. The back end takes the files out of the capture. */
export class Download extends Exchange {
  #capture: Uint8Array[] = [];
  #captureSize = 0;
  /** How many chunks of the capture it takes to hold every file that is whole. */
  #wholeChunks = 0;
  /** How much of the current file has arrived. */
  #position = 0;
  /** Whether the data on its way is to be ignored, because we have asked the sender to go back. */
  #outOfStep = false;
  #retries = 0;
  #answered = false;

  protected override begin(): void {
    toast.info("检测到 ZMODEM (sz) 文件传输，正在自动接收至下载目录...");
    this.notify("正在接收 ZMODEM 文件，按 Ctrl+C 取消");
    this.awaitReply();
    this.#watchSilence();
    this.#send(backend.zmodemSendZrinit(this.paneId), "ZMODEM 初始化失败");
  }

  protected override received(bytes: Uint8Array): void {
    this.#capture.push(bytes);
    this.#captureSize += bytes.length;
    this.#watchSilence();
    if (this.#captureSize >= zmodemReceiveLimit) this.#fail("传输已达 64 MiB 上限，请改用 SFTP 下载");
  }

  #watchSilence(): void {
    if (this.#answered) this.whenQuiet(silenceLimitMs, () => this.#fail("远端长时间无响应"));
    else this.whenQuiet(firstReplyMs, () => this.giveUp("ZMODEM 发送方没有回应，终端已恢复"));
  }

  protected override answer(event: FrameEvent): void {
    if (!this.#answered && event.kind === "header") {
      this.#answered = true;
      this.#watchSilence();
    }
    if (event.kind === "header") this.#answerHeader(event.type, event.position);
    if (event.kind === "subpacket") this.#answerSubpacket(event.type, event.size, event.wantsAck);
    if (event.kind === "damaged" && event.type !== frames.zdata) this.#askForFile();
    else if (event.kind === "damaged" && !this.#outOfStep) this.#askAgain();
  }

  protected override ended(how: ExchangeEnd): void {
    if (how === "completed") {
      void this.#save(this.#capture.length);
      return;
    }
    if (how === "cancelled here") toast.info("已取消 ZMODEM 接收");
    else toastError("ZMODEM 接收失败", "远端已取消传输");
    void this.#save(this.#wholeChunks);
  }

  protected override sendAbort(): void {
    // A sender in full flow spends the first CAN on noticing that there is input, and then misses the fifth.
    super.sendAbort();
    super.sendAbort();
  }

  #answerHeader(type: number, position: number): void {
    if (type === frames.zrqinit) this.#askForFile();
    if (type === frames.zdata) this.#outOfStep = false;
    if ((type !== frames.zdata && type !== frames.zeof) || this.#outOfStep) return;
    if (position !== this.#position) {
      this.#askAgain();
    } else if (type === frames.zeof) {
      this.#wholeChunks = this.#capture.length;
      this.#askForFile();
    }
  }

  #answerSubpacket(type: number, size: number, wantsAck: boolean): void {
    if (type === frames.zfile) {
      this.#position = 0;
      this.#outOfStep = false;
      this.#send(backend.zmodemSendZrpos(this.paneId, 0));
      return;
    }
    if (this.#outOfStep) return;
    if (type === frames.zdata && size > 0) {
      this.#position += size;
      this.#retries = 0;
    }
    if (wantsAck) this.#send(backend.zmodemSendZack(this.paneId, this.#position));
  }

  #askForFile(): void {
    this.#send(backend.zmodemSendZrinit(this.paneId));
  }

  #askAgain(): void {
    this.#outOfStep = true;
    if (++this.#retries > retryLimit) this.#fail("数据反复出错，文件不完整");
    else this.#send(backend.zmodemSendZrpos(this.paneId, this.#position));
  }

  #send(command: Promise<void>, failure?: string): void {
    command.catch((error) => this.#fail(error, failure));
  }

  #fail(error: unknown, failure = "ZMODEM 接收失败"): void {
    if (!this.isRunning) return;
    this.abort();
    toastError(failure, error);
    void this.#save(this.#wholeChunks);
  }

  async #save(chunkCount: number): Promise<void> {
    const chunks = this.#capture.splice(0).slice(0, chunkCount);
    if (chunks.length === 0) return;
    try {
      const saved = await backend.zmodemFinishReceive(this.paneId, bytesToBase64(concatBytes(chunks)));
      if (saved.length > 0) reportSaved(saved);
      else toast.info("ZMODEM (sz) 会话结束");
    } catch (error) {
      // The sender still waits for the answer to its goodbye.
      if (this.completed) super.sendAbort();
      toastError("ZMODEM 接收解码失败", error);
    }
  }
}
