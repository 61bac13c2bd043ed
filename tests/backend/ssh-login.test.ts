import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import {
  generateKey,
  hasPrivateAccounts,
  onCleanup,
  run,
  type SshKey,
  type SshServer,
  startAgent,
  startDropbear,
  startHeadless,
  startSshd,
  tempDir,
  writeFiles,
} from "../support";

const PASSWORD = "pässword\\ 1";
const byPassword = { authType: "password", password: PASSWORD };
const account = (server: SshServer) => `${server.username}@${server.host}`;

async function certify(key: SshKey, authority: SshKey, server: SshServer): Promise<void> {
  await run("ssh-keygen", ["-s", authority.path, "-I", "test", "-n", server.username, `${key.path}.pub`]);
}

describe.for([
  { name: "OpenSSH", start: startSshd, skip: false },
  { name: "Dropbear", start: startDropbear, skip: !hasPrivateAccounts },
])("$name", ({ start, skip }) => {
  test.skipIf(!hasPrivateAccounts)("takes a password, and refuses a wrong one", async () => {
    const [server, app] = await Promise.all([start({ password: PASSWORD }), startHeadless()]);
    expect((await app.connect(server, byPassword)).sessionId).toHaveLength(36);
    await expect(app.connect(server, { ...byPassword, password: "wrong" })).rejects.toThrow(
      new Error(`authentication failed for ${account(server)}`),
    );
  });

  test.skipIf(skip)("takes each kind of key, from a file or pasted", async () => {
    const [server, app] = await Promise.all([start(), startHeadless()]);
    for (const type of ["ed25519", "ecdsa", "rsa"] as const) {
      const key = await generateKey({ type });
      await expect(app.connect(server, { privateKeyPath: key.path })).rejects.toThrow(
        new Error(`public key authentication rejected for ${account(server)}`),
      );
      server.account.authorize(key.publicKey);
      await app.connect(server, { privateKeyPath: ` ${key.path} `, privateKeyPem: " \n" });
      await app.connect(server, { privateKeyPath: "/ignored", privateKeyPem: key.privateKey.replaceAll("\n", "\r\n") });
    }
  });

  test.skipIf(skip)("tries the agent's keys in turn, and forwards the agent when asked to", async () => {
    const [server, stranger, key] = await Promise.all([start(), generateKey(), generateKey({ type: "rsa" })]);
    const app = await startHeadless({ env: (await startAgent(stranger, key)).env });
    await expect(app.connect(server, { authType: "agent" })).rejects.toThrow(
      new Error(`SSH agent authentication rejected for ${account(server)}`),
    );

    server.account.authorize(key.publicKey);
    const forwarding = await app.openPane(await app.connect(server, { authType: "agent", forwardAgent: true }));
    expect(await forwarding.run("ssh-add -l")).toContain(key.fingerprint);
    const plain = await app.openPane(await app.connect(server, { authType: "agent" }));
    expect(await plain.run("ssh-add -l")).not.toContain(key.fingerprint);
  });
});

describe("key files", () => {
  const ciphers = ["aes256-ctr", "aes128-cbc", "3des-cbc", "aes256-gcm@openssh.com", "chacha20-poly1305@openssh.com"];
  const encryptions = [...ciphers.map((cipher) => ["-a", "1", "-Z", cipher]), ["-m", "PEM"], ["-m", "PKCS8"]];

  test("open with their passphrase, however they are encrypted", async () => {
    const [server, app] = await Promise.all([startSshd(), startHeadless()]);
    for (const args of encryptions) {
      const { path, publicKey } = await generateKey({ type: "ecdsa", passphrase: "open up", args });
      server.account.authorize(publicKey);
      const connect = (passphrase?: string) => app.connect(server, { privateKeyPath: path, passphrase });
      await connect("open up");
      await expect(connect("wrong")).rejects.toThrow(`failed loading private key file ${path}: wrong passphrase`);
      await expect(connect()).rejects.toThrow("needs its passphrase");
    }
  });

  test("may hold Ed25519 in PKCS #8", async () => {
    const [server, app] = await Promise.all([startSshd(), startHeadless()]);
    const privateKeyPem = await run("openssl", ["genpkey", "-algorithm", "ed25519"]);
    const der = (await run("openssl", ["pkey", "-pubout"], { input: privateKeyPem })).split("\n")[1];
    const blob = Buffer.concat([
      Buffer.from("\0\0\0\x0bssh-ed25519\0\0\0\x20"),
      Buffer.from(der, "base64").subarray(-32),
    ]);
    server.account.authorize(`ssh-ed25519 ${blob.toString("base64")}`);
    await app.connect(server, { privateKeyPem });
  });

  test("that are damaged fail to load or to sign, and nothing worse", async () => {
    const [server, app] = await Promise.all([startSshd(), startHeadless()]);
    await expect(app.connect(server, { privateKeyPem: "noise" })).rejects.toThrow("failed decoding private key PEM: ");
    await expect(app.connect(server, { privateKeyPath: "/dev/zero" })).rejects.toThrow("failed loading private key");
    for (const [type, ...args] of [["rsa"], ["rsa", "-m", "PEM"], ["ecdsa"]] as const) {
      const lines = (await generateKey({ type, args })).privateKey.trim().split("\n");
      const attempts = lines.map((line, damaged) => {
        const privateKeyPem = lines.map((each, i) => (i === damaged ? "A".repeat(line.length) : each)).join("\n");
        return app.failure("quick_connect", { req: { ...server.login, privateKeyPem } });
      });
      for (const error of await Promise.all(attempts)) expect(error).not.toContain("internal error");
    }
  });

  test("are offered with the certificate beside them, and alone when that is refused", async () => {
    const [authority, otherAuthority, app] = await Promise.all([generateKey(), generateKey(), startHeadless()]);
    const server = await startSshd({ config: [`TrustedUserCAKeys ${authority.path}.pub`] });
    for (const type of ["ed25519", "ecdsa", "rsa"] as const) {
      const key = await generateKey({ type });
      await certify(key, authority, server);
      copyFileSync(key.path, `${key.path}.PEM`);
      writeFileSync(`${key.path}.PEM-cert.pub`, "unreadable");
      await app.connect(server, { privateKeyPath: `${key.path}.PEM` });
    }
    await certify(server.key, otherAuthority, server);
    await app.connect(server);
    expect(readFileSync(join(app.dataDir, "logs/tessaron.log"), "utf8")).toContain("certificate rejected by server");
  });

  test("are looked for in ~/.ssh when the host names none", async () => {
    const [server, app] = await Promise.all([startSshd(), startHeadless()]);
    await expect(app.connect(server, { privateKeyPath: null })).rejects.toThrow(
      new Error("private key path, PEM, or readable ~/.ssh default key is required"),
    );
    await server.process.waitForOutput("Auth failed");

    const refused = (await generateKey()).privateKey;
    writeFiles(app.home, {
      ".ssh/id_ed25519": "noise",
      ".ssh/id_rsa": refused,
      ".ssh/id_ecdsa": server.key.privateKey,
    });
    await app.connect(server, { privateKeyPath: null });
    await app.connect(server, { authType: "password", privateKeyPath: null });
    await app.connect(server, { privateKeyPath: "~\\.ssh\\id_ecdsa" });
  });
});

describe("the agent", () => {
  test("is reported when it is missing, empty or talks nonsense", async () => {
    const [server, empty] = await Promise.all([startSshd(), startAgent()]);
    const broken = join(tempDir(), "socket");
    const listener = createServer((socket) => socket.on("error", () => {}).end("\0\0\0\x02\x0c\0")).listen(broken);
    onCleanup(() => listener.close());
    for (const [env, error] of [
      [{}, "failed listing SSH agent identities: "],
      [{ SSH_AUTH_SOCK: broken }, "failed listing SSH agent identities: "],
      [empty.env, "SSH agent is running but has no loaded keys (run `ssh-add` first)"],
    ] as const) {
      await expect((await startHeadless({ env })).connect(server, { authType: "agent" })).rejects.toThrow(error);
    }
  });

  test("may refuse one signature and then log in with a certificate", async () => {
    const [authority, key, { env }] = await Promise.all([generateKey(), generateKey({ type: "rsa" }), startAgent()]);
    const server = await startSshd({ config: [`TrustedUserCAKeys ${authority.path}.pub`] });
    await certify(key, authority, server);
    // This agent cannot ask for the confirmation that the first key requires.
    await run("/usr/bin/ssh-add", ["-c", server.key.path], { env });
    await run("/usr/bin/ssh-add", [key.path], { env });

    await (await startHeadless({ env })).connect(server, { authType: "agent" });
    await server.process.waitForOutput(/Accepted publickey .* RSA-CERT/);
  });
});

describe.skipIf(!hasPrivateAccounts)("keyboard-interactive", () => {
  // The key of RFC 6238, "12345678901234567890".
  const totpSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";
  const checkPassword = "auth required pam_unix.so nodelay";

  function checkCode(): string {
    const file = join(tempDir(), "users");
    writeFileSync(file, `HOTP/T30/6 tester - ${Buffer.from("12345678901234567890").toString("hex")}\n`);
    return `auth required pam_oath.so usersfile=${file} window=4`;
  }

  test("answers with the stored password and a one-time code", async () => {
    const pamAuth = [checkPassword, checkCode()];
    const server = await startSshd({ password: PASSWORD, keyboardInteractive: true, pamAuth });
    const app = await startHeadless();
    await expect(app.connect(server, { ...byPassword, totpSecret: "AAAAAAAA" })).rejects.toThrow(
      new Error(`authentication failed for ${account(server)}`),
    );
    await app.connect(server, { ...byPassword, totpSecret });
    expect(app.events("ssh-auth-prompt")).toEqual([]);
  });

  test.for([
    ["private_key", "public key"],
    ["agent", "SSH agent key"],
  ])("is the second factor after %s", async ([authType, accepted]) => {
    const config = ["AuthenticationMethods publickey,keyboard-interactive"];
    const server = await startSshd({ keyboardInteractive: true, pamAuth: [checkCode()], config });
    const app = await startHeadless({ env: (await startAgent(server.key)).env });
    await expect(app.connect(server, { authType, totpSecret: "AAAAAAAA" })).rejects.toThrow(
      new Error(`${accepted} accepted, but 2FA/OTP verification failed for ${account(server)}`),
    );
    await app.connect(server, { authType, totpSecret });
  });

  test("asks the user for a second factor after a password, who may cancel", async () => {
    const config = ["PasswordAuthentication yes", "AuthenticationMethods password,keyboard-interactive"];
    const server = await startSshd({ password: PASSWORD, keyboardInteractive: true, config });
    const app = await startHeadless();
    const answering = async (responses: string[] | null) => {
      const prompt = await app.nextEvent("ssh-auth-prompt");
      const { host, port, username } = server;
      expect(prompt).toMatchObject({ host, port, username, prompts: [{ prompt: "Password: ", echo: false }] });
      await app.invoke("resolve_auth_prompt", { promptId: prompt.promptId, responses });
    };
    const connect = (responses: string[] | null) =>
      Promise.all([app.connect(server, byPassword), answering(responses)]);

    await connect([PASSWORD, "one too many"]);
    await expect(connect([])).rejects.toThrow(new Error(`2FA/OTP verification failed for ${account(server)}`));
    await expect(connect(null)).rejects.toThrow(
      new Error(`interactive authentication cancelled or timed out for ${account(server)}`),
    );
  });
});
