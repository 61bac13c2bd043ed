// Marked secrets of every kind are stored, used and refused in one run. Then everything that the run left is searched.

import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import {
  freePort,
  generateKey,
  type Headless,
  hasPrivateAccounts,
  type Json,
  LOOPBACK,
  type Session,
  type SshServer,
  startHeadless,
  startHttpProxy,
  startSshd,
} from "../support";
import { startAiService } from "../support/ai-service";
import { MakerServices } from "../support/maker-services";
import { Agent, enableMcp, postMcp } from "../support/mcp";
import { startWebDav } from "../support/webdav";

/** Letters and digits only: no redactor can know one by its looks. */
const marked = {
  password: "MarkedLoginWord1",
  refusedPassword: "MarkedWrongWord2",
  promptAnswer: "MarkedPromptWord3",
  keyPassphrase: "MarkedKeyPhrase4",
  newKeyPassphrase: "MarkedNewKeyPhrase5",
  totpSecret: "MARKEDTOTPSEED67",
  proxyPassword: "MarkedProxyWord6",
  triggerReply: "MarkedTriggerWord7",
  typedAtPrompt: "MarkedTypedWord8",
  inAgentCommand: "MarkedCommandWord9",
  inRemoteOutput: "MarkedOutputWord10",
  aiKey: "MarkedAiWord11",
  syncPassphrase: "MarkedSyncPhrase12",
  bundlePassphrase: "MarkedBundlePhrase13",
  accountPassword: "MarkedAccountWord14",
  pin: "918273645546",
};
type Secrets = Record<string, string>;

const byPassword = (password: string | null) => ({ authType: "password", privateKeyPath: null, password });

async function logInEveryWay(app: Headless, server: SshServer): Promise<Secrets> {
  const key = await generateKey({ passphrase: marked.keyPassphrase });
  server.account.authorize(key.publicKey);
  const pasted = { privateKeyPath: null, privateKeyPem: key.privateKey };
  await app.connect(server, { ...pasted, passphrase: marked.keyPassphrase, totpSecret: marked.totpSecret });
  await expect(app.connect(server, { ...pasted, passphrase: marked.refusedPassword })).rejects.toThrow();
  await expect(app.connect(server, byPassword(marked.refusedPassword))).rejects.toThrow();
  await app.invoke("quick_connect", { req: { ...server.login, ...byPassword(marked.password) } });

  const proxyAt = (address: string) => ({ proxyUrl: `http://user:${marked.proxyPassword}@${address}` });
  await app.connect(server, proxyAt((await startHttpProxy("user", marked.proxyPassword)).address));
  await expect(app.connect(server, proxyAt(`${LOOPBACK}:${await freePort()}`))).rejects.toThrow();

  const asking = await startSshd({ password: marked.promptAnswer, keyboardInteractive: true });
  app.on("ssh-auth-prompt", ({ promptId }) =>
    app.invoke("resolve_auth_prompt", { promptId, responses: [marked.promptAnswer] }),
  );
  await app.connect(asking, byPassword(null));

  const newKey = { name: "new", algorithm: "ed25519", passphrase: marked.newKeyPassphrase };
  await app.invoke("generate_ssh_key", { req: newKey });
  return { pastedKey: key.privateKey.split("\n")[4] };
}

/** Three prompts: two triggers answer, with a reply of their own and with the host's password, and then the user. */
async function recordPrompts(app: Headless, server: SshServer): Promise<Session> {
  const ask = (prompt: string) => `printf '${prompt}: '; read -r word; echo "got \${#word}"`;
  server.account.standIn(
    "ask",
    ["stty -echo", ...["Vault code", "Again", "Password"].map(ask), "stty echo"].join("\n"),
  );
  server.account.standIn("leak", `echo DB_PASSWORD=${marked.inRemoteOutput}`);
  const loginTriggers = [
    { id: "1", expect: "Vault code: ", send: marked.triggerReply, maskSecret: true },
    { id: "2", expect: "Again: ", send: "{{password}}" },
  ];
  const session = await app.connect(server, { ...byPassword(marked.password), loginTriggers });
  const pane = await app.openPane(session);
  await app.invoke("start_pane_recording", { paneId: pane.id, title: "prompts", cols: 120, rows: 30 });
  await pane.write("ask\r");
  await pane.waitForText(`got ${marked.triggerReply.length}\nAgain: got ${marked.password.length}\nPassword: `);
  for (const key of `${marked.typedAtPrompt}\r`) await pane.write(key);
  await pane.waitForText(`Password: got ${marked.typedAtPrompt.length}`);
  await pane.run("leak");
  await app.invoke("stop_pane_recording", { paneId: pane.id });
  return session;
}

async function letAgentWork(app: Headless, { hostId }: Session) {
  const endpoint = await enableMcp(app, { defaultPolicy: "allow" });
  const agent = await Agent.overHttp(endpoint);
  const command = `PGPASSWORD=${marked.inAgentCommand} leak`;
  const exec = await agent.call("ssh_exec", { host_id: hostId, command });
  expect(exec.text).toContain("DB_PASSWORD=[REDACTED");
  await postMcp({ ...endpoint, token: marked.refusedPassword }, { id: 1, method: "ping" });
  const heard = [exec.value.stdout, await agent.call("list_hosts"), await agent.call("list_sessions")];
  return { mcpToken: endpoint.token, heard };
}

async function askAssistant(app: Headless): Promise<Json> {
  const service = await startAiService();
  await app.updateSettings({ ai: { provider: "custom", baseUrl: service.url, model: "m" } });
  await app.invoke("set_ai_api_key", { apiKey: marked.aiKey });
  const req = { prompt: "why?", terminalContext: `DB_PASSWORD=${marked.inRemoteOutput}` };
  const refusal = app.failure("ai_chat", { req });
  const call = await service.nextCall();
  call.answer({ error: { message: `no such key ${marked.aiKey}` } }, 401);
  return [call.body, await refusal];
}

async function useCloud(app: Headless, services: MakerServices) {
  const dav = await startWebDav();
  await app.updateSettings({ cloudSync: { endpointUrl: dav.url, username: dav.username, syncSecrets: true } });
  await app.invoke("set_cloud_sync_secrets", { password: dav.password, passphrase: marked.syncPassphrase });
  await app.invoke("cloud_sync_push");
  await app.invoke("cloud_sync_pull", { merge: true });

  await app.invoke("register_maker_account", { username: "bob", password: marked.accountPassword, email: "" });
  await app.invoke("list_my_feedbacks");
  const bearer = services.requests().findLast(({ headers }) => headers.authorization)?.headers.authorization;
  return { folder: dav.folder, secrets: { syncPassword: dav.password, accountToken: String(bearer?.split(" ")[1]) } };
}

async function exportsOf(app: Headless): Promise<Record<string, Json>> {
  const hosts: Json[] = await app.invoke("list_hosts");
  const bundle = (options: Json) => app.invoke("export_config_bundle", { options });
  return {
    "the host list": hosts,
    "the diagnostics report": await app.invoke("export_diagnostics_report"),
    "the audit export": await app.invoke("mcp_export_audit_csv"),
    "the exported hosts": await app.invoke("export_hosts_json", { includeSecrets: false }),
    "the OpenSSH configuration": await app.invoke("export_ssh_config", { includeNotes: true }),
    "the session files": await Promise.all(hosts.map(({ id }) => app.invoke("export_xshell_xsh", { hostId: id }))),
    "the bundle without secrets": await bundle({ includeSecrets: false }),
    "the encrypted bundle": await bundle({ includeSecrets: true, encryptPassphrase: marked.bundlePassphrase }),
  };
}

function filesIn(folder: string): Record<string, string> {
  const names = readdirSync(folder, { recursive: true, encoding: "utf8" });
  const files = names.filter((name) => statSync(join(folder, name)).isFile());
  return Object.fromEntries(files.map((name) => [name, readFileSync(join(folder, name), "utf8")]));
}

/** The secret as it is, in hexadecimal, in a URL, and in base64 wherever in a longer text it begins. */
function spellings(secret: string): string[] {
  const bytes = Buffer.from(secret);
  const inBase64 = [0, 1, 2].map((skipped) => bytes.subarray(skipped).toString("base64").slice(0, -4));
  return [secret, bytes.toString("hex"), encodeURIComponent(secret), ...inBase64];
}

function findings(secrets: Secrets, places: Record<string, Json>): string[] {
  return Object.entries(places).flatMap(([place, content]) =>
    Object.entries(secrets)
      .filter(([, secret]) => spellings(secret).some((spelling) => JSON.stringify(content).includes(spelling)))
      .map(([kind]) => `${kind} in ${place}`),
  );
}

/** A recording's events joined, since keys are typed and output arrives in pieces. */
function replay(recording: string): string[] {
  const events: Json[] = recording
    .trim()
    .split("\n")
    .slice(1)
    .map((line) => JSON.parse(line));
  return ["i", "o"].map((kind) => events.flatMap((event) => (event[1] === kind ? event[2] : [])).join(""));
}

test.skipIf(!hasPrivateAccounts)("no secret is left in the clear", async () => {
  const [server, services] = await Promise.all([startSshd({ password: marked.password }), MakerServices.start()]);
  const app = await startHeadless({ services: services.origin });

  const keys = await logInEveryWay(app, server);
  const session = await recordPrompts(app, server);
  const { mcpToken, heard } = await letAgentWork(app, session);
  const assistant = await askAssistant(app);
  const cloud = await useCloud(app, services);
  await app.invoke("set_app_lock_pin", { newPin: marked.pin });
  await app.invoke("lock_vault");
  expect(await app.invoke("verify_app_lock_pin", { pin: marked.pin })).toBe(true);

  const exported = await exportsOf(app);
  const [{ fileName }] = await app.invoke("list_session_recordings");
  const recording = replay(await app.invoke("read_session_recording", { fileName }));
  expect(recording[1]).toContain("Password: ");
  // The bridge and the settings dialog need the token as it is, so it lies in two files that only the user can read.
  const tokenFiles = ["mcp-runtime.json", "settings.json"];
  for (const name of tokenFiles) expect(statSync(join(app.dataDir, name)).mode & 0o777).toBe(0o600);
  const whileRunning = filesIn(app.dataDir);
  await app.stop();

  const places = {
    ...whileRunning,
    ...filesIn(app.dataDir),
    ...filesIn(cloud.folder),
    ...exported,
    "the recording, played": recording,
    "what the agent heard": heard,
    "the talk with the assistant": assistant,
    "standard error": app.process.output,
  };
  expect(Object.keys(places)).toEqual(expect.arrayContaining(["hosts.json", "mcp_audit.jsonl", "logs/tessaron.log"]));

  const found = findings({ ...marked, ...keys, ...cloud.secrets, mcpToken }, places);
  expect(found.sort()).toEqual(tokenFiles.map((name) => `mcpToken in ${name}`));
});
