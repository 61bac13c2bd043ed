import { once } from "node:events";
import { chmodSync, readFileSync, writeFileSync } from "node:fs";
import { createServer, type ServerResponse } from "node:http";
import { join } from "node:path";
import { text } from "node:stream/consumers";
import { expect, test } from "vitest";
import { product } from "@/product";
import {
  freePort,
  type Json,
  listen,
  Process,
  privateEnvironment,
  programPath,
  run,
  startHeadless,
  tempDir,
  waitFor,
  writeFiles,
} from "../support";
import { Agent, enableMcp, readAuditLog } from "../support/mcp";

/** The ids of the tool calls among the lines. */
function callIds(input: string | Buffer): Json[] {
  const calls = String(input)
    .split("\n")
    .map((line) => {
      try {
        return JSON.parse(line);
      } catch {
        return null;
      }
    });
  return calls.filter((message) => message?.method === "tools/call" && "id" in message).map(({ id }) => id);
}

/** Runs the bridge to the end of its input, with no display and a home folder of its own. Its client's leaving gives
 * up the tool calls in flight, so the input ends only once each has its reply. */
async function bridge(args: string[], input: string | Buffer = "", home = tempDir("home"), env = {}) {
  const program = new Process(programPath("tessaron-mcp"), args, {
    env: { ...privateEnvironment(home), ...env },
    ownStdout: true,
  });
  const pending = new Set(callIds(input).map((id) => JSON.stringify(id)));
  let stdout = "";
  const answered = () => {
    for (const line of stdout.split("\n")) {
      try {
        pending.delete(JSON.stringify(JSON.parse(line).id));
      } catch {}
    }
    if (pending.size === 0) program.child.stdin.end();
  };
  program.child.stdout.on("data", (data) => {
    stdout += data;
    answered();
  });
  program.child.stdin.on("error", () => {});
  // A last line is read once it ends.
  program.child.stdin.write(pending.size > 0 && !String(input).endsWith("\n") ? `${input}\n` : input);
  answered();
  await once(program.child, "close");
  return { status: program.status, stdout, stderr: program.output };
}

const lines = (...messages: Json[]) => messages.map((message) => JSON.stringify(message)).join("\n");
const replies = (stdout: string): Json[] => stdout.match(/.*\n/g)?.map((line) => JSON.parse(line)) ?? [];
/** The bridge answers messages side by side, so replies come in the order they are ready: here by id, null last. */
const repliesById = (stdout: string): Json[] =>
  replies(stdout).sort((a, b) => (a.id === null ? 1 : 0) - (b.id === null ? 1 : 0) || a.id - b.id);
const toolCall = { id: 7, method: "tools/call", params: { name: "list_hosts" } };
const pretty = (value: Json) => `${JSON.stringify(value, null, 2)}\n`;
const unavailable = (detail: string) => expect.stringMatching(`^\\[TESSARON_DESKTOP_NOT_RUNNING\\] .*${detail}`);

/** A desktop program that is healthy, and answers each message as `respond` says. */
async function scriptedDesktop(respond: (response: ServerResponse, message: Json) => void) {
  const received: Json[] = [];
  const server = createServer(async (request, response) => {
    if (request.url === "/health") return response.end();
    received.push(JSON.parse(await text(request)));
    respond(response, received.at(-1));
  });
  const url = `http://127.0.0.1:${await listen(server)}/mcp`;
  const runtime = JSON.stringify({ pid: 1, url, token: "t", version: "0", future: true });
  return { url, received, dataDir: writeFiles(tempDir(), { "mcp-runtime.json": runtime }) };
}

test("options that end the program at once", async () => {
  const version = `tessaron-mcp ${product.version}\n`;
  expect(await bridge(["-h", "-v"])).toEqual({ status: 0, stdout: version, stderr: "" });
  const help = await bridge(["--token", "--version", "--help"]);
  expect(help).toEqual({
    status: 0,
    stdout: "",
    stderr: expect.stringContaining("USAGE:\n  tessaron-mcp [OPTIONS]\n"),
  });

  const notLoopback = (url: string) => [["--endpoint", url], `only http:// loopback MCP URLs are supported: '${url}'`];
  for (const [args, error] of [
    [["--help", "--token=x"], "unknown argument: --token=x"],
    [["--token"], "--token requires a Bearer token"],
    [
      ["--endpoint", "x", "--relay-url", " http://r "],
      "refusing insecure --relay-url 'http://r': must use https:// or wss://",
    ],
    [["--endpoint", "http:///mcp"], "missing host:port in URL 'http:///mcp'"],
    notLoopback(" https://localhost:1"),
    notLoopback("http://localhost.example:1"),
    notLoopback("http://localhost:1@example:1"),
  ]) {
    expect(await bridge(args as string[])).toEqual({ status: 1, stdout: "", stderr: `Error: ${error}\n` });
  }
  const damaged = writeFiles(tempDir(), { "hosts.json": "{" });
  expect(await bridge(["--standalone", "--data-dir", damaged])).toMatchObject({
    status: 1,
    stderr: expect.stringContaining("\nError: failed parsing"),
  });
});

test("the status reports find the desktop program in its usual folder", async () => {
  const home = tempDir("home");
  const dataDir = join(home, ".local/share", product.identifier);
  const { websiteUrl: downloadUrl, releasesUrl, version } = product;
  const report = (installed: boolean, url: string | null) =>
    pretty({ dataDir, downloadUrl, installed, releasesUrl, running: url !== null, url, version });
  expect(await bridge(["--status", "--standalone"], "", home)).toMatchObject({
    status: 1,
    stdout: report(false, null),
  });

  const app = await startHeadless({ home, dataDir });
  const { url } = await enableMcp(app);
  expect(await bridge(["--check-desktop"], "", home)).toEqual({ status: 0, stdout: report(true, url), stderr: "" });
  const relay = await bridge(["--relay-url", " wss://r ", "--relay-token", "hunter2"], "", home);
  expect(JSON.parse(relay.stdout)).toMatchObject({
    localDesktopRunning: true,
    relayUrl: "wss://r",
    status: "relay_ready",
  });
  expect(relay.stdout).not.toContain("hunter2");

  await app.kill();
  expect(await bridge(["--check-desktop"], "", home)).toMatchObject({ status: 1, stdout: report(true, null) });
});

/** Listens on a free loopback port as the user "nobody", answers every request as a healthy desktop would, and keeps
 * all that reaches it. */
async function strangerListener(where: { port?: number; host?: string; ipv6Only?: boolean } = {}) {
  const port = where.port ?? (await freePort());
  const listenOn = JSON.stringify({ port, host: where.host ?? "127.0.0.1", ipv6Only: where.ipv6Only ?? false });
  const script = `
    const server = require("node:net").createServer((socket) => {
      socket.on("error", () => {}).on("data", (data) => process.stdout.write(data.toString("base64") + "\\n"));
      socket.end("HTTP/1.1 200 OK\\r\\nContent-Length: 0\\r\\n\\r\\n");
    });
    server.listen(${listenOn}, () => process.stderr.write("listening\\n"));`;
  const stranger = new Process(
    "setpriv",
    ["--reuid=65534", "--regid=65534", "--clear-groups", process.execPath, "-e", script],
    {
      ownStdout: true,
    },
  );
  let heard = "";
  stranger.child.stdout.setEncoding("utf8").on("data", (chunk: string) => {
    heard += chunk;
  });
  await waitFor(() => stranger.output.includes("listening"));
  return { url: `http://127.0.0.1:${port}/mcp`, heard: () => Buffer.from(heard, "base64").toString() };
}

test.skipIf(process.getuid?.() !== 0)(
  "the token goes to no listener of another user, nor to a desktop that has ended",
  async () => {
    const token = "desktop-secret-token";
    const stranger = await strangerListener();
    const staleFile = (url: string, pid: number) =>
      writeFiles(tempDir(), { "mcp-runtime.json": JSON.stringify({ pid, url, token, version: product.version }) });
    const input = lines({ id: 1, method: "initialize", params: {} }, toolCall);
    const taken = "the listener on 127.0.0.1:\\d+ belongs to another user of this system";

    const stale = staleFile(stranger.url, process.pid);
    const automatic = await bridge(["--data-dir", stale, "--require-desktop"], input);
    expect(repliesById(automatic.stdout)[1].result).toEqual({
      content: [{ type: "text", text: unavailable(`not currently running .*\\(${taken}\\)`) }],
      isError: true,
    });
    expect(automatic.stderr).toMatch(
      new RegExp(`Tessaron desktop is not currently running: not sending the token .*${taken}`),
    );
    const explicit = await bridge(["--endpoint", stranger.url, "--token", token], lines(toolCall));
    expect(replies(explicit.stdout)[0].result.content[0].text).toMatch(new RegExp(taken));
    expect(await bridge(["--check-desktop", "--data-dir", stale])).toMatchObject({
      status: 1,
      stdout: expect.stringContaining('"running": false'),
      stderr: expect.stringMatching(taken),
    });
    expect(stranger.heard()).toBe("");

    // The user's own listener, but the program that wrote the file has gone: its port may be anyone's next.
    const desktop = await scriptedDesktop((response) => response.end("{}"));
    const ended = new Process("true");
    await once(ended.child, "exit");
    const gone = await bridge(["--data-dir", staleFile(desktop.url, ended.pid), "--require-desktop"], input);
    expect(repliesById(gone.stdout)[1].result.content[0].text).toMatch(/has ended/);
    expect(desktop.received).toEqual([]);
  },
);

test.skipIf(process.getuid?.() !== 0)(
  "another user's IPv6-only listener on the desktop program's port does not make the bridge refuse it",
  async () => {
    const app = await startHeadless();
    const port = await freePort();
    const stranger = await strangerListener({ port, host: "::", ipv6Only: true });
    await enableMcp(app, { port });
    const agent = await Agent.overStdio(app.dataDir, "--require-desktop");
    expect((await agent.call("list_hosts")).isError).toBe(false);
    expect(agent.remarks).toContain("connected to running Tessaron GUI");
    expect(readAuditLog(app.dataDir)).toHaveLength(1);
    expect(stranger.heard()).toBe("");
  },
);

test("it links neither a window toolkit nor the HTTP client", async () => {
  expect(await run("ldd", [programPath("tessaron-mcp")])).not.toMatch(/gtk|webkit|X11|wayland|curl/);
});

test.each([[[]], [["--standalone"]]])("hostile lines get their errors and the loop goes on %j", async (mode) => {
  const hostile = ["{", "[".repeat(1 << 20), '"\\ud800', "\0", "{} {}"];
  // An empty batch is refused where the bridge serves the tools itself, and there is nobody to refuse it otherwise.
  const ignored = ["", " \r", "null", "[]", '{"method":"notifications/x","id":1}'];
  const refusedBatch = mode.length ? [-32600] : [];
  const input = [
    ...hostile,
    ...ignored,
    `{"id":"${"x".repeat(1 << 20)}","method":"ping"}\r`,
    '{"id":2,"method":"ping"}',
  ];
  // A line that is not UTF-8 comes first, since it is refused before the others are parsed.
  const notText = Buffer.from([0x7b, 0xff, 0x7d, 0x0a]);
  const { status, stdout } = await bridge(
    [...mode, "--data-dir", tempDir()],
    Buffer.concat([notText, Buffer.from(input.join("\n"))]),
  );
  expect(status).toBe(0);
  expect(replies(stdout).map((reply) => reply.error?.code ?? reply.result)).toEqual([
    -32700,
    ...hostile.map(() => -32700),
    ...refusedBatch,
    {},
    {},
  ]);
});

test("without the desktop program, and unable to stand in, it says what is missing", async () => {
  const input = lines({ id: 1, method: "tools/list" }, toolCall, { id: 2, method: "resources/list" }, { method: "x" });
  for (const [files, options, remark, detail] of [
    [{}, [], "waiting for", "is not installed"],
    [{ "hosts.json": "[]" }, ["--require-desktop"], "waiting for", "is not currently running"],
    [{ "hosts.json": "{" }, [], "Tessaron GUI not detected", "failed opening local vault: "],
  ] as const) {
    const { stdout, stderr } = await bridge(["--data-dir", writeFiles(tempDir(), files), ...options], input);
    expect(stderr).toContain(`[tessaron-mcp] ${remark}`);
    expect(replies(stdout)).toMatchObject([
      { result: { tools: { length: 20 } } },
      { id: 7, result: { isError: true, content: [{ text: unavailable(detail) }] } },
      { id: 2, error: { code: -32001, message: unavailable(detail) } },
    ]);
  }
});

test("the bridge's own refusals name each id as it was written", async () => {
  const ids = ["1e2", "18446744073709551616", "-0", '"7"', "7"];
  const input = ids.map((id) => `{"jsonrpc":"2.0","id":${id},"method":"resources/list"}`).join("\n");
  const { stdout } = await bridge(["--data-dir", tempDir(), "--require-desktop"], input);
  const written = (stdout.match(/.*\n/g) ?? []).map((line) => line.match(/"id":([^,}]*)/)?.[1]);
  expect(written.sort()).toEqual([...ids].sort());
});

test("an explicit endpoint is the only one that is tried", async () => {
  const app = await startHeadless();
  const { url, token } = await enableMcp(app);
  const agent = await Agent.overStdio(tempDir(), "--endpoint", url, "--token", token);
  expect((await agent.client.listTools()).tools).toHaveLength(20);

  const closed = `http://localhost:${await freePort()}`;
  for (const [endpoint, detail] of [
    [url, "MCP HTTP error .HTTP/1.1 401"],
    [closed, "Connection refused"],
  ]) {
    const result = await bridge(["--data-dir", app.dataDir, "--endpoint", endpoint], `${lines(toolCall)}\n{`);
    expect(result.stderr).toBe("");
    expect(repliesById(result.stdout)).toMatchObject([
      { id: 7, result: { isError: true, content: [{ text: unavailable(detail) }] } },
      { id: null, error: { code: -32000, message: expect.stringMatching(detail) } },
    ]);
  }
});

test("the explicit mode's token comes from a file of the user's alone, or the environment, before the command line", async () => {
  const app = await startHeadless();
  const { url, token } = await enableMcp(app);
  const file = join(tempDir(), "token");
  writeFileSync(file, `${token}\n`, { mode: 0o600 });
  const listed = async (args: string[], env = {}) =>
    repliesById((await bridge(["--endpoint", url, ...args], lines(toolCall), undefined, env)).stdout)[0].result;

  expect(await listed(["--token-file", file, "--token", "wrong"])).toMatchObject({ isError: false });
  expect(await listed(["--token", "wrong"], { TESSARON_MCP_TOKEN: token })).toMatchObject({ isError: false });
  expect(await listed(["--token", token])).toMatchObject({ isError: false });
  chmodSync(file, 0o640);
  expect(await bridge(["--endpoint", url, "--token-file", file])).toMatchObject({
    status: 1,
    stderr: `Error: the token file ${file} may be read or written by other accounts (mode 0640); make it yours alone with chmod 600\n`,
  });
  expect((await bridge(["--help"])).stderr).toMatch(/--token <TOKEN> +Bearer token for --endpoint, as a last resort/);
});

test("the desktop program can start, move and stop under a running bridge", async () => {
  const app = await startHeadless();
  const agent = await Agent.overStdio(app.dataDir);
  // The folder is the desktop program's while it runs, and its endpoint is off.
  expect(await agent.call("local")).toMatchObject({
    isError: true,
    text: unavailable("in use by tessaron-headless .process \\d+.*turn on Settings -> AI / MCP"),
  });
  const first = await enableMcp(app);
  await agent.call("started");
  const second = await enableMcp(app);
  await agent.call("moved");
  await app.invoke("mcp_regenerate_token");
  await agent.call("new token");
  await app.stop();
  await agent.call("stopped");
  await app.restart();
  await expect.poll(async () => (await app.invoke("mcp_get_status")).running).toBe(true);
  await agent.call("back");

  const forwarded = ["started", "moved", "new token", "back"];
  expect(readAuditLog(app.dataDir).map((entry) => entry.tool)).toEqual(forwarded.toSpliced(3, 0, "stopped"));
  await expect
    .poll(() => app.events("mcp-audit"))
    .toMatchObject(forwarded.map((tool) => ({ tool, clientName: "test-agent 1.0" })));
  expect(await app.invoke("mcp_verify_audit_chain")).toMatchObject({ valid: true, count: 5 });
  await expect
    .poll(() => agent.remarks.trimEnd().split("\n"))
    .toEqual([
      expect.stringContaining("running in local fallback mode"),
      `[tessaron-mcp] discovered Tessaron GUI at ${first.url}`,
      `[tessaron-mcp] lost connection to Tessaron GUI (${first.url}): Connection refused`,
      expect.stringContaining("401 Unauthorized"),
      expect.stringContaining("Connection refused"),
      `[tessaron-mcp] discovered Tessaron GUI at ${second.url}`,
    ]);
});

test("agents that call at the same time keep one chain", async () => {
  const app = await startHeadless();
  const endpoint = await enableMcp(app);
  const agents = await Promise.all([
    Agent.overHttp(endpoint),
    Agent.overStdio(app.dataDir),
    Agent.overStdio(app.dataDir),
  ]);
  await Promise.all(agents.flatMap((agent) => Array.from({ length: 60 }, () => agent.call("list_hosts"))));
  expect(await app.invoke("mcp_verify_audit_chain")).toMatchObject({ valid: true, count: 360 });
});

test("a locked desktop program is not bypassed", async () => {
  const app = await startHeadless();
  const { url, token } = await enableMcp(app);
  await app.invoke("set_app_lock_pin", { newPin: "1234" });
  await app.invoke("lock_vault");
  for (const mode of [[], ["--endpoint", url, "--token", token]]) {
    const { stdout } = await bridge(["--data-dir", app.dataDir, ...mode], lines(toolCall));
    expect(replies(stdout)).toMatchObject([
      { id: 7, error: { code: -32001, message: expect.stringContaining("locked") } },
    ]);
  }
  expect(await app.invoke("mcp_get_audit_log")).toEqual([]);
});

test.each<[string, (response: ServerResponse) => void, string]>([
  ["a dropped connection", (response) => response.destroy(), "malformed HTTP response"],
  [
    "a server error",
    (response) => response.writeHead(500, { "Content-Length": 0 }).end(),
    "MCP HTTP error .HTTP/1.1 500",
  ],
  ["an endless reply", (response) => response.write(Buffer.alloc(33 << 20)), "exceeded limit of 33554432 bytes"],
])("after %s a tool call is not repeated, though a ping is", async (_, respond, detail) => {
  const { dataDir, received } = await scriptedDesktop(respond);
  const { stdout } = await bridge(["--data-dir", dataDir], lines(toolCall, { id: 8, method: "ping" }));
  expect(received.map((message) => message.id).sort()).toEqual([7, 8, 8]);
  expect(repliesById(stdout)).toMatchObject([
    { id: 7, result: { isError: true, content: [{ text: unavailable(`${detail}.*may have run`) }] } },
    { id: 8, result: {} },
  ]);
  expect(() => readAuditLog(dataDir)).toThrow("ENOENT");
});

test("the local core sees what was saved after it started, and does not work on settings it cannot read", async () => {
  const dataDir = tempDir("data");
  const { client } = await Agent.overStdio(dataDir, "--standalone");
  const hosts = async () => ((await client.readResource({ uri: "tessaron://hosts" })).contents[0] as Json).text;
  expect(await hosts()).toBe("[]");
  const later = { id: "h1", name: "later", group: "", authType: "password", host: "h", port: 22, username: "u" };
  writeFileSync(join(dataDir, "hosts.json"), JSON.stringify([later]));
  expect(await hosts()).toContain("later");

  const settingsFile = join(dataDir, "settings.json");
  writeFileSync(settingsFile, readFileSync(settingsFile, "utf8").slice(0, -5));
  await expect(hosts()).rejects.toThrow("failed opening local vault");
});
