// Agents for the MCP server: the official SDK's client over HTTP and over standard input, and bare requests.

import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import type { Transport } from "@modelcontextprotocol/sdk/shared/transport.js";
import type { Args, Backend, Json } from "./backend";
import { onCleanup } from "./cleanup";
import { privateEnvironment, programPath, tempDir } from "./folders";
import { type HeadlessOptions, startHeadless } from "./headless";
import { freePort } from "./ports";
import { type SshdOptions, startSshd } from "./ssh-server";

export interface McpEndpoint {
  url: string;
  port: number;
  token: string;
}

/** Switches the endpoint on, on a free port that later saves keep. */
export async function enableMcp(app: Backend, mcp: Args = {}): Promise<McpEndpoint> {
  await app.updateSettings({ mcp: { enabled: true, port: await freePort(), ...mcp } });
  const { url, port, authToken, lastError } = await app.invoke("mcp_get_status");
  if (lastError) throw new Error(lastError);
  return { url, port, token: authToken };
}

/** Posts one message; a text is sent as it is. */
export function postMcp({ url, token }: McpEndpoint, message: Json, headers: Record<string, string> = {}) {
  const body = typeof message === "string" ? message : JSON.stringify(message);
  return fetch(url, { method: "POST", headers: { Authorization: `Bearer ${token}`, ...headers }, body });
}

export interface ToolOutcome {
  isError: boolean;
  text: string;
  /** The structured result. */
  value: Json;
}

export class Agent {
  readonly client: Client;
  /** What the bridge has written to standard error. */
  remarks = "";

  constructor(name = "test-agent") {
    this.client = new Client({ name, version: "1.0" });
  }

  static overHttp({ url, token }: McpEndpoint, name?: string): Promise<Agent> {
    const requestInit = { headers: { Authorization: `Bearer ${token}` } };
    return new Agent(name).connect(new StreamableHTTPClientTransport(new URL(url), { requestInit }));
  }

  /** Starts `tessaron-mcp` as an agent host would. */
  static overStdio(dataDir: string, ...options: string[]): Promise<Agent> {
    return Agent.overStdioAs("test-agent", dataDir, ...options);
  }

  static overStdioAs(name: string, dataDir: string, ...options: string[]): Promise<Agent> {
    const agent = new Agent(name);
    const transport = new StdioClientTransport({
      command: programPath("tessaron-mcp"),
      args: ["--data-dir", dataDir, ...options],
      env: privateEnvironment(tempDir("home")) as Record<string, string>,
      stderr: "pipe",
    });
    transport.stderr?.on("data", (text) => {
      agent.remarks += text;
    });
    return agent.connect(transport);
  }

  /** `timeoutMs`: for a call that may take the client's usual minute, as a large reply does under a sanitizer. */
  async call(name: string, args: Args = {}, timeoutMs?: number): Promise<ToolOutcome> {
    const options = timeoutMs ? { timeout: timeoutMs } : undefined;
    const { isError, content, structuredContent }: Json = await this.client.callTool(
      { name, arguments: args },
      undefined,
      options,
    );
    return { isError, text: content[0].text, value: structuredContent };
  }

  private async connect(transport: Transport): Promise<this> {
    onCleanup(() => this.client.close());
    await this.client.connect(transport);
    return this;
  }
}

export const auditLogPath = (dataDir: string) => join(dataDir, "mcp_audit.jsonl");

/** Every line of the log: a call that ran has two, the entry written before it ran and its outcome. */
export function readAuditLines(dataDir: string): Json[] {
  const lines = readFileSync(auditLogPath(dataDir), "utf8").split("\n");
  return lines.filter(Boolean).map((line) => JSON.parse(line));
}

/** One entry for each call, as the program lists them: the last of its id. */
export function readAuditLog(dataDir: string): Json[] {
  const lines = readAuditLines(dataDir);
  return lines.filter((entry, index) => !lines.slice(index + 1).some((later) => later.id === entry.id));
}

/** The program with its endpoint on, a real sshd saved as "web", and an agent. New host keys are trusted. */
export async function startWithAgent(mcp: Args = {}, sshd?: SshdOptions, options?: HeadlessOptions) {
  const [app, server] = await Promise.all([startHeadless(options), startSshd(sshd)]);
  const host = await app.saveHost(server, { name: "web" });
  const endpoint = await enableMcp(app, { autoTrustKnownHosts: true, ...mcp });
  const agent = await Agent.overHttp(endpoint);

  /** The result of a call that must succeed. */
  async function succeed(tool: string, args?: Args): Promise<Json> {
    const { isError, text, value } = await agent.call(tool, args);
    if (isError) throw new Error(text);
    return value;
  }

  /** Makes a call that must raise a prompt, and answers it. `meanwhile` runs while the prompt is open. */
  async function answered(scope: string, tool: string, args: Args, meanwhile = () => {}) {
    const call = agent.call(tool, args);
    const prompt = await app.nextEvent("mcp-approval-prompt");
    meanwhile();
    await app.invoke("mcp_resolve_approval", { promptId: prompt.promptId, scope });
    return { prompt, ...(await call) };
  }

  const connect = async (): Promise<string> => (await succeed("ssh_connect", { host_name: "web" })).sessionId;
  return { app, server, host, endpoint, agent, succeed, answered, connect };
}
