import { once } from "node:events";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { connect, createServer } from "node:net";
import { join } from "node:path";
import { text } from "node:stream/consumers";
import { expect, test } from "vitest";
import { product } from "@/product";
import { isListening, type Json, LOOPBACK, listen, onCleanup, startHeadless, waitFor } from "../support";
import { Agent, enableMcp, type McpEndpoint, postMcp, readAuditLog } from "../support/mcp";

const MIB = 1 << 20;
const ping = '{"id":7,"method":"ping"}';

async function start(mcp = {}) {
  const app = await startHeadless();
  return { app, endpoint: await enableMcp(app, mcp), runtimeFile: join(app.dataDir, "mcp-runtime.json") };
}

function open({ port }: McpEndpoint) {
  const socket = connect(port, LOOPBACK).on("error", () => {});
  onCleanup(() => socket.destroy());
  return socket;
}

/** Sends the bytes, with the endpoint's own Host after the first line unless they name one, and gives all that comes
 * back. */
function raw(endpoint: McpEndpoint, bytes: string, addHost = true) {
  const lineEnd = bytes.indexOf("\r\n");
  const named = /\r\nhost:/i.test(bytes.slice(0, bytes.indexOf("\r\n\r\n") + 2));
  const request =
    named || !addHost ? bytes : `${bytes.slice(0, lineEnd)}\r\nHost: 127.0.0.1:${endpoint.port}${bytes.slice(lineEnd)}`;
  return text(open(endpoint).end(request));
}

const rpc = async (endpoint: McpEndpoint, method: string, params?: Json, headers = {}): Promise<Json> =>
  (await postMcp(endpoint, { id: 1, method, params }, headers)).json();

test("the official client reads the catalogue, the prompts and the resources", async () => {
  const { app, endpoint } = await start();
  await app.invoke("upsert_host", {
    input: { name: "web", group: "", authType: "password", host: "h", port: 22, username: "u", password: "hunter2" },
  });
  const { client } = await Agent.overHttp(endpoint);
  expect(client.getServerVersion()).toEqual({ name: "tessaron", version: product.version });
  expect(client.getInstructions()).toContain("call list_hosts first");

  const { tools } = await client.listTools();
  expect(tools).toHaveLength(20);
  expect(tools).toEqual(await app.invoke("mcp_list_tools"));
  expect((await client.listPrompts()).prompts).toHaveLength(4);
  const { messages }: Json = await client.getPrompt({ name: "diagnose_disk_full", arguments: { host_name: " web " } });
  expect(messages[0].content.text).toContain('on host "web" (mount: "/")');

  const { resources } = await client.listResources();
  const read = async ({ uri }: Json) => JSON.parse(((await client.readResource({ uri })).contents[0] as Json).text);
  const [hosts, sessions, snippets] = await Promise.all(resources.map(read));
  expect(Object.keys(hosts[0]).join()).toBe(
    "authType,group,host,id,jumpHostId,lastConnectedAt,name,notes,port,protocol,tags,username",
  );
  expect([sessions, snippets]).toEqual([[], await app.invoke("list_snippets")]);
});

test("JSON-RPC: replies, errors, and messages that get neither", async () => {
  const { app, endpoint } = await start();
  const nullId = await postMcp(endpoint, { id: null, method: "ping" });
  expect(await nullId.text()).toBe('{"id":null,"jsonrpc":"2.0","result":{}}');
  for (const silent of [{ method: "ping" }, { id: 1, method: "notifications/x" }, 5]) {
    expect((await postMcp(endpoint, silent)).status).toBe(202);
  }
  // Ids come back as they were written; those that MCP does not allow are refused.
  for (const id of ["1e2", "18446744073709551616", "-0", "100.0", '"7"', "7", "-9223372036854775808"]) {
    const reply = await postMcp(endpoint, `{"jsonrpc":"2.0","method":"ping","id":${id}}`);
    expect(await reply.text()).toBe(`{"id":${id},"jsonrpc":"2.0","result":{}}`);
  }
  for (const id of ["1.5", "{}", "[7]", "true", "1e400"]) {
    const reply = await (await postMcp(endpoint, `{"jsonrpc":"2.0","method":"ping","id":${id}}`)).json();
    expect(reply, id).toEqual({
      jsonrpc: "2.0",
      id: null,
      error: { code: -32600, message: "Invalid Request: an id is a string or an integer" },
    });
  }
  // Batches ended with the version of 2025-06-18, which a client that names none gets.
  expect((await rpc(endpoint, "initialize", { protocolVersion: "2025-06-18" })).result).toBeDefined();
  expect(await (await postMcp(endpoint, [{ id: 1, method: "ping" }])).json()).toMatchObject({
    id: null,
    error: { code: -32600, message: "Invalid Request: MCP 2025-06-18 takes one message at a time, not a batch" },
  });
  for (const [method, params, code, message] of [
    ["Ping", {}, -32601, "Method not found: Ping"],
    ["resources/read", { uri: "tessaron://hosts/" }, -32602, "unknown resource uri: tessaron://hosts/"],
    ["prompts/get", 3, -32602, "unknown prompt ''. Call prompts/list to see available prompts."],
    ["prompts/get", { name: "inspect_service_failure" }, -32602, expect.stringContaining("argument 'host_name'")],
  ]) {
    expect((await rpc(endpoint, method, params)).error).toEqual({ code, message });
  }
  const agreed = async (protocolVersion: Json) =>
    (await rpc(endpoint, "initialize", { protocolVersion })).result.protocolVersion;
  expect(await Promise.all([" 2024-11-05 ", "2099-01-01", 1].map(agreed))).toEqual([
    "2024-11-05",
    "2025-06-18",
    "2025-06-18",
  ]);
  expect((await rpc(endpoint, "server/discover")).result.supportedProtocolVersions).toHaveLength(5);
  expect(Object.keys((await rpc(endpoint, "prompts/list")).result.prompts[0]).join()).toBe(
    "arguments,description,name,title",
  );
  expect(await app.invoke("mcp_test_ping")).toMatchObject({ ok: true, toolCount: 20, initialize: { id: 1 } });
});

test("each session keeps the name that its client gave", async () => {
  const { app, endpoint } = await start();
  const introduce = (name: string) =>
    postMcp(endpoint, { id: 1, method: "initialize", params: { clientInfo: { name } } });
  const session = (await introduce(" first ")).headers.get("mcp-session-id");
  await introduce("second");
  await rpc(endpoint, "tools/call", {}, { "Mcp-Session-Id": session });
  await rpc(endpoint, "tools/call");
  expect(readAuditLog(app.dataDir).map((entry) => entry.clientName)).toEqual(["first", "second"]);
});

test("oversized and malformed requests get their replies while others stall", async () => {
  const { endpoint } = await start();
  const { token } = endpoint;
  const post = (body: string, authorization = `Bearer ${token}`, framing = `Content-Length: ${body.length}`) =>
    `POST /mcp HTTP/1.1\r\nAuthorization: ${authorization}\r\n${framing}\r\n\r\n${body}`;
  const chunked = (body: string) => post(body, undefined, "Transfer-Encoding: chunked");
  for (let i = 0; i < 50; i++) open(endpoint).write(i % 2 ? "POST /m" : post(ping).slice(0, -3));

  expect(await raw(endpoint, post(ping) + post(ping))).toBe(
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n" +
      "Access-Control-Allow-Origin: http://localhost\r\nCache-Control: no-store\r\n" +
      'Content-Length: 36\r\nConnection: close\r\n\r\n{"id":7,"jsonrpc":"2.0","result":{}}',
  );
  expect(await raw(endpoint, "OPTIONS *\r\n\r\n")).toHaveLength(267);
  const cases: [string, number, string][] = [
    ["GET /health?x\r\n\r\n", 200, `"server":"tessaron-mcp","tools":20,"version":"${product.version}"}`],
    ["GET /.well-known/oauth-protected-resource\r\n\r\n", 200, `"resource":"http://127.0.0.1:${endpoint.port}/mcp"`],
    ["POST /health\r\n\r\n", 404, "endpoint not found"],
    ["\u0000\u00ff\r\n\r\n", 404, "endpoint not found"],
    ["\r\n\r\n", 404, "endpoint not found"],
    ["GET /mcp\r\n\r\n", 401, "missing or invalid Bearer token"],
    [post(ping, `BEARER ${token}`), 401, ""],
    [post(ping, `Bearer ${token}0`), 401, ""],
    [post(ping, `Bearer ${token.slice(0, -1)}`), 401, ""],
    [post(ping, `bearer   ${token} `), 200, '"id":7'],
    [post(ping).replace("POST", "GET"), 405, "use POST /mcp"],
    [post(ping).slice(0, -3), 400, '"code":-32700'],
    [post("[".repeat(MIB)), 400, '"code":-32700'],
    [`GET /health\r\nX: ${"x".repeat(40_960)}\r\n\r\n`, 431, "headers too large"],
    [post(ping.padEnd(8 * MIB)), 200, '"id":7'],
    [post(ping.padEnd(8 * MIB + 1)), 413, "payload exceeds 8 MiB"],
    [chunked(`${ping.length.toString(16)};x\r\n${ping}\r\n0\r\n\r\n`), 200, '"id":7'],
    [chunked("zz\r\n"), 400, "invalid chunked request body: invalid chunk size 'zz'"],
    [chunked("1".repeat(9 * MIB)), 400, "chunked payload exceeds 8 MiB"],
  ];
  for (const [request, status, part] of cases) {
    const reply = await raw(endpoint, request);
    expect([reply.slice(9, 12), reply], request.slice(0, 150)).toEqual([`${status}`, expect.stringContaining(part)]);
  }
});

test("only clients that name the endpoint itself are served: no other Host, no web page of another origin", async () => {
  const { app, endpoint } = await start();
  const { port, token } = endpoint;
  const call = '{"id":1,"method":"tools/call","params":{"name":"list_hosts"}}';
  const request = (method: string, path: string, fields: string[]) =>
    [
      `${method} ${path} HTTP/1.1`,
      ...fields,
      `Authorization: Bearer ${token}`,
      `Content-Length: ${call.length}`,
      "",
      call,
    ].join("\r\n");
  const own = `Host: 127.0.0.1:${port}`;
  const served = [
    [own],
    [`Host: localhost:${port}`],
    [`Host: LocalHost:${port}`],
    [own, `Origin: http://127.0.0.1:${port}`],
    [own, `Origin: http://localhost:${port}`],
  ];
  const refused = [
    [],
    [`Host: evil.example:${port}`],
    [`Host: 127.0.0.1.nip.io:${port}`],
    ["Host: 127.0.0.1.nip.io"],
    ["Host: 127.0.0.1"],
    [`Host: 127.0.0.1:${port + 1}`],
    [`Host: [::1]:${port}`],
    ["Host: "],
    [`Host: evil.example:${port}`, own],
    [own, `Host: evil.example:${port}`],
    [own, `Origin: http://localhost:${port}.evil`],
    [own, `Origin: http://127.0.0.1:${port}.nip.io`],
    [own, "Origin: null"],
    [own, "Origin: "],
    [own, `Origin: https://127.0.0.1:${port}`],
    [own, `Origin: HTTP://EVIL.EXAMPLE:${port}`],
    [own, `Origin: http://evil.example`],
    [own, `Origin: http://127.0.0.1:${port}`, "Origin: http://evil.example"],
  ];
  for (const [method, path, status] of [
    ["POST", "/mcp", "200"],
    ["GET", "/health", "200"],
    ["GET", "/.well-known/oauth-protected-resource", "200"],
    ["OPTIONS", "/mcp", "204"],
  ]) {
    for (const fields of served) {
      const reply = await raw(endpoint, request(method, path, fields));
      expect(reply.slice(9, 12), `${method} ${path} ${fields}`).toBe(status);
    }
    for (const fields of refused) {
      const reply = await raw(endpoint, request(method, path, fields), false);
      expect([reply.slice(9, 12), reply], `${method} ${path} ${fields}`).toEqual([
        "403",
        expect.stringMatching(/request (Host|Origin) is not this endpoint/),
      ]);
    }
  }
  // Only the five calls that named the endpoint ran.
  expect(readAuditLog(app.dataDir)).toHaveLength(served.length);
});

test("connections that never show the token neither crowd out the user's own nor keep the tools' descriptors", async () => {
  const { app, endpoint } = await start();
  let closed = 0;
  const idle = Array.from({ length: 700 }, () =>
    open(endpoint)
      .resume()
      .on("close", () => closed++),
  );
  await Promise.all(idle.map((socket) => once(socket, "connect")));
  // The oldest make room for the newest, and the user's requests, which show the token at once, are served now.
  await waitFor(() => closed >= 700 - 512);
  expect((await postMcp(endpoint, ping)).status).toBe(200);
  const listed = await postMcp(endpoint, { id: 1, method: "tools/call", params: { name: "list_hosts" } });
  expect((await listed.json()).result.isError).toBe(false);
  expect(readAuditLog(app.dataDir)).toHaveLength(1);
  expect(closed).toBeLessThan(700);
});

test("a locked vault refuses every message, and a new token", async () => {
  const { app, endpoint } = await start();
  await app.invoke("set_app_lock_pin", { newPin: "1234" });
  await app.invoke("lock_vault");
  const reply = await postMcp(endpoint, "not JSON");
  expect([reply.status, await reply.json()]).toMatchObject([423, { id: null, error: { code: -32001 } }]);
  expect(await app.failure("mcp_regenerate_token")).toContain("VAULT_LOCKED");
});

test("the endpoint and its runtime file follow the settings and the program", async () => {
  const { app, endpoint, runtimeFile } = await start({ authToken: " padded " });
  const { url, port } = endpoint;
  expect(readFileSync(runtimeFile, "utf8")).toBe(
    JSON.stringify({ pid: app.process.pid, url, token: " padded ", version: product.version }, null, 2),
  );
  expect(statSync(runtimeFile).mode & 0o777).toBe(0o600);

  const stalled = open(endpoint).resume();
  await once(stalled, "connect");
  const closed = new Promise((resolve) => stalled.on("close", resolve));
  await Promise.all([1, 2, 3].map((fontSize) => app.updateSettings({ fontSize: 10 + fontSize })));
  await closed;
  expect((await postMcp(endpoint, ping)).status).toBe(200);

  await app.stop();
  expect(existsSync(runtimeFile)).toBe(false);
  await app.restart();
  await waitFor(() => existsSync(runtimeFile));
  expect((await postMcp(endpoint, ping)).status).toBe(200);

  await app.updateSettings({ mcp: { enabled: false } });
  expect([existsSync(runtimeFile), await isListening(port)]).toEqual([false, false]);
  expect(await app.invoke("mcp_get_status")).toMatchObject({ running: false, url, lastError: null, toolCount: 20 });
});

test("a failed start shows in the status until the next one", async () => {
  const { app, runtimeFile } = await start();
  const taken = await listen(createServer());
  for (const [mcp, error] of [
    [{ bindHost: " 0.0.0.0 " }, "refusing non-loopback bind host '0.0.0.0' (only 127.0.0.1 / localhost / ::1 allowed)"],
    [{ bindHost: "", port: taken }, `failed binding MCP server on 127.0.0.1:${taken}: Address already in use`],
  ]) {
    await app.updateSettings({ mcp });
    expect(await app.invoke("mcp_get_status")).toMatchObject({ running: false, lastError: error });
    expect(existsSync(runtimeFile)).toBe(false);
  }
  const endpoint = await enableMcp(app, { bindHost: "LocalHost", port: 0 });
  expect(endpoint.url).toBe(`http://LocalHost:${endpoint.port}/mcp`);
  expect((await postMcp(endpoint, ping)).status).toBe(200);
});

test("a new token takes effect only when it has been saved", async () => {
  const { app, endpoint, runtimeFile } = await start();
  const renewed = { ...endpoint, token: (await app.invoke("mcp_regenerate_token")).authToken };
  expect([(await postMcp(endpoint, ping)).status, (await postMcp(renewed, ping)).status]).toEqual([401, 200]);
  expect(JSON.parse(readFileSync(runtimeFile, "utf8")).token).toBe(renewed.token);

  const settingsFile = join(app.dataDir, "settings.json");
  rmSync(settingsFile);
  mkdirSync(settingsFile);
  await app.failure("mcp_regenerate_token");
  expect((await app.invoke("mcp_get_status")).authToken).toBe(renewed.token);
  expect((await postMcp(renewed, ping)).status).toBe(200);
});
