import { toast } from "sonner";
import { backend, type ZmodemBatchPosition } from "@/platform";
import { Exchange, type ExchangeEnd } from "./exchange";

const cancelledText = "已取消 ZMODEM 上传";

/** Feeds a remote `rz` with the files that the user picks. The back end holds the dialogue about each. */
export class Upload extends Exchange {
  #end?: ExchangeEnd;

  protected override begin(): void {
    void this.#run();
  }

  async #run(): Promise<void> {
    toast.info("检测到 ZMODEM (rz) 上传请求，请选择要发送的本地文件");
    this.notify("远端等待 ZMODEM 上传，请选择本地文件；按 Ctrl+C 取消");
    const paths = (await backend.pickLocalFiles().catch(() => null)) ?? [];
    if (paths.length === 0) toast.info(cancelledText);
    for (const [index, path] of paths.entries()) {
      if (!(await this.#send(path, { index, count: paths.length }))) break;
    }
    this.abort();
  }

  protected override ended(how: ExchangeEnd): void {
    this.#end = how;
  }

  /** Tells whether the file has arrived. */
  async #send(path: string, position: ZmodemBatchPosition): Promise<boolean> {
    const id = toast.loading(`正在通过 ZMODEM 发送 ${path}...`);
    try {
      if (!this.isRunning) throw "远端 rz 已退出";
      const { fileName, size } = await backend.zmodemSendFile(this.paneId, path, position);
      toast.success(`ZMODEM 上传完成：${fileName} (${size} B)`, { id });
      return true;
    } catch (error) {
      if (this.#end === "cancelled here") toast.info(cancelledText, { id });
      else toast.error(`ZMODEM 上传失败: ${error}`, { id });
      return false;
    }
  }
}
