import { existsSync, readdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { generateKey, run, startHeadless, startSshd, writeFiles } from "../support";

test.for([
  ["ed25519", "ssh-ed25519", ""],
  ["ed25519", "ssh-ed25519", " "],
  [" ECDSA ", "ecdsa-sha2-nistp256", "pässphrase"],
  ["ecdsa-p384", "ecdsa-sha2-nistp384", ""],
  ["rsa2048", "ssh-rsa", "passphrase"],
  ["rsa4096", "ssh-rsa", ""],
])("a generated %s key is read by ssh-keygen, and logs in once deployed", async ([algorithm, name, passphrase]) => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const req = { name: " my_key ", algorithm, passphrase, comment: "it's $(me)\nssh-rsa AAAA" };
  const key = await app.invoke("generate_ssh_key", { req });

  const path = join(app.dataDir, "keys/my_key");
  expect(key).toMatchObject({ id: path, path, algorithm: name, encrypted: passphrase !== "", managed: true });
  expect(await app.invoke("list_ssh_keys")).toEqual([{ ...key, createdAt: expect.any(Number) }]);
  expect(statSync(path).mode & 0o777).toBe(0o600);
  expect(await run("ssh-keygen", ["-y", "-P", passphrase, "-f", path])).toBe(`${key.publicKey}\n`);
  expect(await run("ssh-keygen", ["-l", "-f", key.publicKeyPath])).toContain(key.fingerprint);

  const { sessionId } = await app.connect(server);
  const authorized = join(server.home, ".ssh/authorized_keys");
  writeFileSync(authorized, "# no line break");
  await app.invoke("deploy_ssh_key", { sessionId, publicKey: `${key.publicKey}\n` });
  await app.invoke("deploy_ssh_key", { sessionId, publicKey: key.publicKey });
  expect(readFileSync(authorized, "utf8")).toBe(`# no line break\n${key.publicKey}\n`);
  await app.connect(server, { privateKeyPath: path, passphrase });
});

test("generation refuses bad requests and replaces nothing", async () => {
  const app = await startHeadless();
  const keys = writeFiles(join(app.dataDir, "keys"), { "taken.pub": "mine" });
  symlinkSync(join(app.home, "elsewhere"), join(keys, "link.pub"));
  for (const [name, error, algorithm = "ed25519"] of [
    [" ", "key name cannot be empty"],
    ["a".repeat(65), "key name must be at most 64 characters"],
    ["a..b", "invalid key name 'a..b'"],
    ["a/b", "key name may only contain ASCII letters, digits, '.', '-', and '_'"],
    ["Config", "reserved SSH filename 'Config' cannot be used"],
    ["taken", `key 'taken' already exists at ${keys}/taken`],
    ["link", `key 'link' already exists at ${keys}/link`],
    ["old", "unsupported key algorithm 'dsa': expected ed25519, ecdsa-p256, ecdsa-p384, rsa2048, or rsa4096", "DSA"],
  ]) {
    expect(await app.failure("generate_ssh_key", { req: { name, algorithm } })).toContain(error);
  }
  expect(readdirSync(keys)).toEqual(["link.pub", "taken.pub"]);
});

test("the listing shows the keys that it can describe, managed ones first", async () => {
  const app = await startHeadless();
  const [bare, pem] = await Promise.all([
    generateKey(),
    generateKey({ type: "ecdsa", passphrase: "secret", args: ["-m", "PEM"] }),
  ]);
  const generate = (name: string, saveToSshDir: boolean) =>
    app.invoke("generate_ssh_key", { req: { name, algorithm: "ed25519", saveToSshDir } });
  await generate("managed", false);
  expect(await generate("own", true)).toMatchObject({ managed: false, publicKey: expect.stringMatching(/ own$/) });
  const folder = writeFiles(join(app.home, ".ssh"), {
    bare: bare.privateKey,
    "bare.BAK": bare.privateKey,
    cut: bare.privateKey.slice(0, 100),
    pem: pem.privateKey,
    "pem.pub": pem.publicKey,
    "pem-alone": pem.privateKey,
  });
  symlinkSync(bare.path, join(folder, "link"));

  const [first, ...rest] = await app.invoke<{ name: string }[]>("list_ssh_keys");
  expect(first.name).toBe("managed");
  expect(rest.sort((a, b) => a.name.localeCompare(b.name))).toMatchObject([
    { name: "bare", publicKeyPath: "", publicKey: bare.publicKey, fingerprint: bare.fingerprint, encrypted: false },
    { name: "own" },
    { name: "pem", publicKey: pem.publicKey, fingerprint: pem.fingerprint, encrypted: true },
  ]);
});

test("deletion removes a pair, and nothing else", async () => {
  const app = await startHeadless();
  const folder = writeFiles(join(app.home, ".ssh"), { key: "", "key.pub": "", Authorized_Keys: "", "../outside": "" });
  symlinkSync(join(folder, "key"), join(folder, "link"));
  for (const [path, error] of [
    [" ", "key path cannot be empty"],
    [`${folder}/missing`, `SSH key not found at ${folder}/missing: No such file or directory`],
    [folder, "refusing to delete non-file SSH key path"],
    [`${folder}/link`, "refusing to delete non-file SSH key path"],
    [`${folder}/Authorized_Keys`, "refusing to delete protected SSH file 'authorized_keys'"],
    [`${folder}/../outside`, "refusing to delete key outside managed keys or ~/.ssh directory"],
  ]) {
    expect(await app.failure("delete_ssh_key", { path })).toBe(error);
  }
  await app.invoke("delete_ssh_key", { path: join(folder, "key") });
  expect(readdirSync(folder)).toEqual(["Authorized_Keys", "link"]);
  expect(existsSync(join(app.home, "outside"))).toBe(true);
});

test("deployment sends only a single valid key, and reports the server's failure", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const { sessionId } = await app.connect(server);
  server.account.standIn("chmod", "echo read-only >&2; exit 9");
  const { publicKey } = server.key;
  for (const [text, error] of [
    [`${publicKey}\n${publicKey}`, "public key must be a single line"],
    [`command="id" ${publicKey}`, "public key must start with 'ssh-ed25519 ', 'ssh-rsa ', or 'ecdsa-sha2-'"],
    [publicKey.replace("ssh-ed25519", "ssh-rsa"), "invalid OpenSSH public key format: "],
    [publicKey, "failed deploying SSH public key (exit 9): read-only"],
  ]) {
    expect(await app.failure("deploy_ssh_key", { sessionId, publicKey: text })).toContain(error);
  }
});
