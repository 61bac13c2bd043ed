import type { Json } from "../backend";
import type { Environment } from "../folders";
import { LOOPBACK, startOnFreePort } from "../ports";
import { Process } from "../process";
import { PATIENCE_MS } from "../wait";

/** A session of WebKitWebDriver, which starts the program itself. */
export class WebDriver {
  private turn: Promise<unknown> = Promise.resolve();
  private currentWindow = "";

  private constructor(
    /** The driver. The program is its child and writes to its output. */
    readonly process: Process,
    private readonly sessionUrl: string,
  ) {}

  static async start(binary: string, args: string[], env: Environment): Promise<WebDriver> {
    const { port, process } = await startOnFreePort(
      (port) => new Process("WebKitWebDriver", [`--port=${port}`, `--host=${LOOPBACK}`], { env, cwd: env.HOME }),
    );
    const url = `http://${LOOPBACK}:${port}/session`;
    const alwaysMatch = { "webkitgtk:browserOptions": { binary, args }, timeouts: { script: PATIENCE_MS } };
    const { sessionId } = await request(process, url, { capabilities: { alwaysMatch } });
    return new WebDriver(process, `${url}/${sessionId}`);
  }

  windows(): Promise<string[]> {
    return this.inTurn(() => this.request("window/handles"));
  }

  /** Sends a command to one window: a POST with a body, else a GET. */
  command(window: string, path: string, body?: object): Promise<Json> {
    return this.inTurn(async () => {
      if (window !== this.currentWindow) await this.request("window", { handle: window });
      this.currentWindow = window;
      return this.request(path, body);
    });
  }

  private inTurn<T>(action: () => Promise<T>): Promise<T> {
    const result = this.turn.then(action);
    this.turn = result.catch(() => {});
    return result;
  }

  private request(path: string, body?: object): Promise<Json> {
    return request(this.process, `${this.sessionUrl}/${path}`, body);
  }
}

async function request(driver: Process, url: string, body?: object): Promise<Json> {
  const response = await fetch(url, body && { method: "POST", body: JSON.stringify(body) });
  const { value } = await response.json();
  if (!response.ok) throw new Error(`${value.error}: ${value.message}\n${driver.describe()}`);
  return value;
}
