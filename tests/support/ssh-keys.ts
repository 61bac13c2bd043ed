import { readFileSync } from "node:fs";
import { join } from "node:path";
import { tempDir } from "./folders";
import { Process, run } from "./process";

export interface SshKey {
  path: string;
  privateKey: string;
  /** One line of `authorized_keys`. */
  publicKey: string;
  /** "SHA256:...", as `ssh-keygen` prints it. */
  fingerprint: string;
}

export interface KeyOptions {
  type?: "ed25519" | "ecdsa" | "rsa";
  passphrase?: string;
  /** More arguments of `ssh-keygen`, such as `["-m", "PEM"]`. */
  args?: string[];
}

export async function generateKey({ type = "ed25519", passphrase = "", args = [] }: KeyOptions = {}): Promise<SshKey> {
  const path = join(tempDir("key"), `id_${type}`);
  const size = type === "rsa" ? ["-b", "2048"] : [];
  const report = await run("ssh-keygen", ["-t", type, ...size, "-N", passphrase, "-C", "test", "-f", path, ...args]);
  return {
    path,
    privateKey: readFileSync(path, "utf8"),
    publicKey: readFileSync(`${path}.pub`, "utf8").trim(),
    fingerprint: /SHA256:\S+/.exec(report)?.[0] ?? "",
  };
}

/** Starts an `ssh-agent` that holds the keys. Pass its `env` to the program. */
export async function startAgent(...keys: SshKey[]): Promise<{ env: { SSH_AUTH_SOCK: string }; process: Process }> {
  const env = { SSH_AUTH_SOCK: join(tempDir("agent"), "socket") };
  const process = new Process("ssh-agent", ["-D", "-a", env.SSH_AUTH_SOCK]);
  await process.waitForOutput("Agent pid");
  for (const key of keys) await run("/usr/bin/ssh-add", [key.path], { env });
  return { env, process };
}
