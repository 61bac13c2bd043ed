import { readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import {
  generateKey,
  type Headless,
  Process,
  privateEnvironment,
  programPath,
  run,
  startHeadless,
  startSshd,
  tempDir,
  waitFor,
  writeFiles,
} from "../support";

/** A session bus of its own, which starts no service by itself, and a real keyring that can be put on it. */
async function startDesktopSession() {
  const home = tempDir("desktop");
  const address = `unix:path=${home}/bus`;
  writeFiles(home, {
    "bus.conf": `<busconfig><listen>${address}</listen><policy context="default">
      <allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy></busconfig>`,
  });
  await new Process("dbus-daemon", [`--config-file=${home}/bus.conf`, "--print-address"]).waitForOutput(address);

  // A key in the temporary folder stays plain, so the program is told that this folder lies elsewhere.
  const env = { DBUS_SESSION_BUS_ADDRESS: address, TMPDIR: tempDir("elsewhere") };
  const daemonEnv = { ...privateEnvironment(home), ...env, XDG_RUNTIME_DIR: home };
  const askDefault = "/org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias string:default".split(" ");
  const answers = () =>
    run("dbus-send", [`--bus=${address}`, "--print-reply", "--dest=org.freedesktop.secrets", ...askDefault]).then(
      (reply) => reply.includes("login"),
      () => false,
    );
  let daemon: Process | undefined;

  async function keyring(state: "unlocked" | "locked" | "absent" | "frozen" | "emptied") {
    if (state === "frozen") return daemon?.signalTree("SIGSTOP");
    await daemon?.kill();
    if (state === "absent") return;
    if (state === "emptied") rmSync(join(home, ".local/share/keyrings"), { recursive: true });
    const args = ["--foreground", "--components=secrets", ...(state === "locked" ? [] : ["--unlock"])];
    daemon = new Process("gnome-keyring-daemon", args, { env: daemonEnv });
    daemon.child.stdin.end("login password");
    await waitFor(answers, () => `an answer from ${daemon?.describe()}`);
  }
  return { env, keyring };
}

const keyFile = (app: Headless) => readFileSync(join(app.dataDir, ".vault.key"), "utf8");
const modeOf = async (app: Headless) => (await app.invoke("get_app_meta")).vaultProtectionMode;

/** Saves a host whose login needs a stored secret. The function that it gives logs in. */
async function saveSecret(app: Headless) {
  const [server, key] = await Promise.all([startSshd(), generateKey({ passphrase: "open sesame" })]);
  server.account.authorize(key.publicKey);
  const { id } = await app.saveHost(server, { privateKeyPath: key.path, passphrase: "open sesame" });
  return () => app.trusting(() => app.invoke("connect_host", { hostId: id }));
}

function startOnce(app: Headless, env = app.env): Promise<string> {
  return run(programPath("tessaron-headless"), ["--data-dir", app.dataDir], { env });
}

test("the key lives in the keyring, and nothing is lost while that will not give it", async () => {
  const { env, keyring } = await startDesktopSession();
  await keyring("unlocked");
  const app = await startHeadless({ env });
  const logIn = await saveSecret(app);
  const reference = keyFile(app);
  expect(await modeOf(app)).toBe("os-keychain");
  expect(atob(reference.replace(/^secret-service:v1:/, ""))).toMatch(/^[0-9a-f-]{36}$/);
  await app.stop();

  // Earlier builds wrote the same ticket under the tag of another system's keychain, which stays refused.
  const earlier = reference.replace(/^secret-service:/, "keychain:");
  writeFileSync(join(app.dataDir, ".vault.key"), earlier);
  await app.restart();
  expect(await modeOf(app)).toBe("os-keychain");
  await logIn();
  await app.stop();
  expect(keyFile(app)).toBe(earlier);
  for (const foreign of ["keychain:v1:", "keychain:v1:com.example.vault", `keychain:v1:${btoa("a".repeat(36))}`]) {
    writeFileSync(join(app.dataDir, ".vault.key"), foreign);
    await expect(startOnce(app)).rejects.toThrow("vault key is stored in OS keychain and cannot be opened on this OS");
  }
  writeFileSync(join(app.dataDir, ".vault.key"), reference);

  for (const [state, advice] of [
    ["locked", "is locked: unlock the keyring"],
    ["frozen", "does not answer"],
    ["absent", "does not answer"],
  ] as const) {
    await keyring(state);
    await expect(startOnce(app), state).rejects.toThrow(`vault key is stored in the OS keychain, which ${advice}`);
  }
  await keyring("unlocked");
  await app.restart();
  await logIn();
  await app.stop();

  await keyring("emptied");
  await expect(startOnce(app)).rejects.toThrow("does not hold it");
  expect(keyFile(app)).toBe(reference);
});

test("a key stays in its private file until an unlocked keyring takes it", async () => {
  const { env, keyring } = await startDesktopSession();
  const app = await startHeadless({ env });
  const logIn = await saveSecret(app);
  const plain = keyFile(app);
  expect([plain.length, statSync(join(app.dataDir, ".vault.key")).mode & 0o777]).toEqual([44, 0o600]);
  expect(await modeOf(app)).toBe("file-0600");
  await app.stop();

  await keyring("unlocked");
  for (const optOut of [{ CI: "" }, { TESSARON_DISABLE_OS_KEYCHAIN: "" }, { TMPDIR: app.home }]) {
    await startOnce(app, { ...app.env, ...optOut });
  }
  await keyring("locked");
  await startOnce(app);
  expect(keyFile(app)).toBe(plain);

  await keyring("unlocked");
  await app.restart();
  expect(await modeOf(app)).toBe("os-keychain");
  await app.restart();
  await logIn();
});

test("tessaron-mcp opens the key even when its parent empties its environment", async () => {
  const { env, keyring } = await startDesktopSession();
  await keyring("unlocked");
  const app = await startHeadless({ env });
  expect(await modeOf(app)).toBe("os-keychain");
  await app.stop();

  // With a command after it, the shell stays as the parent.
  const parent = ["-c", 'env -i "$0" --standalone --data-dir "$1"; exit $?', programPath("tessaron-mcp"), app.dataDir];
  const listTools = () =>
    run("sh", parent, { env: app.env, input: '{"jsonrpc":"2.0","id":1,"method":"tools/list"}\n' });
  expect(JSON.parse(await listTools()).result.tools).not.toHaveLength(0);
  await keyring("locked");
  await expect(listTools()).rejects.toThrow("is locked");
});
