import { once } from "node:events";
import { mkdirSync, writeFileSync } from "node:fs";
import { userInfo } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { Account, type AccountOptions, hasPrivateAccounts } from "./account";
import { repositoryRoot } from "./folders";
import { freePort, isListening, LOOPBACK } from "./ports";
import { Process, run, signalAll } from "./process";
import { generateKey, type KeyOptions, type SshKey } from "./ssh-keys";
import { waitFor } from "./wait";

/** Starts the server's program on a port and waits until it listens. */
type Launch = (port: number, hostKey: SshKey) => Promise<Process>;

/** A real SSH server on loopback that lets `key` in. */
export class SshServer {
  readonly host = LOOPBACK;

  private constructor(
    readonly account: Account,
    readonly port: number,
    readonly key: SshKey,
    public hostKey: SshKey,
    public process: Process,
    private readonly launch: Launch,
  ) {}

  static async start(account: Account, hostKeyType: KeyOptions["type"], launch: Launch): Promise<SshServer> {
    const [port, key, hostKey] = await Promise.all([freePort(), generateKey(), generateKey({ type: hostKeyType })]);
    account.authorize(key.publicKey);
    return new SshServer(account, port, key, hostKey, await launch(port, hostKey), launch);
  }

  get username(): string {
    return this.account.username;
  }

  /** The remote home folder, which the test can read and write directly. */
  get home(): string {
    return this.account.home;
  }

  get log(): string {
    return this.process.output;
  }

  /** The connection keys of a saved host or a quick connect. */
  get login() {
    const { host, port, username } = this;
    return { host, port, username, authType: "private_key" as const, privateKeyPath: this.key.path };
  }

  /** Options with which `ssh`, `scp` and `sftp` log in to `host`, here or through a relay's port. */
  clientOptions(port = this.port): string[] {
    const options = {
      Port: port,
      User: this.username,
      IdentityFile: this.key.path,
      IdentityAgent: "none",
      StrictHostKeyChecking: "no",
      UserKnownHostsFile: "/dev/null",
      BatchMode: "yes",
      LogLevel: "ERROR",
    };
    return ["-F", "/dev/null", ...Object.entries(options).map(([name, value]) => `-o${name}=${value}`)];
  }

  /** Runs a command through OpenSSH's client. */
  exec(command: string): Promise<string> {
    return run("ssh", [...this.clientOptions(), this.host, command]);
  }

  /** The processes that serve connections, and what they run. */
  sessionPids(): number[] {
    return this.process.tree().slice(1);
  }

  /** Connections stay open and nothing is answered. */
  freeze(): void {
    this.process.signalTree("SIGSTOP");
  }

  thaw(): void {
    this.process.signalTree("SIGCONT");
  }

  /** Ends every connection without a goodbye and keeps listening. */
  dropConnections(): void {
    signalAll(this.sessionPids(), "SIGKILL");
  }

  kill(): Promise<void> {
    return this.process.kill();
  }

  /** Comes back on the same port. */
  async restart({ newHostKey = false } = {}): Promise<void> {
    await this.kill();
    if (newHostKey) this.hostKey = await generateKey();
    this.process = await this.launch(this.port, this.hostKey);
  }
}

export interface SshdOptions extends AccountOptions {
  /** Asks for the password through keyboard-interactive only. */
  keyboardInteractive?: boolean;
  hostKeyType?: KeyOptions["type"];
  /** The command of the SFTP subsystem, or false for none. */
  sftp?: string | false;
  /** Lines of `sshd_config`. They win over the defaults. */
  config?: string[];
}

export async function startSshd(options: SshdOptions = {}): Promise<SshServer> {
  const account = await Account.create(options);
  // Run by root, sshd insists on this empty folder.
  if (!hasPrivateAccounts && userInfo().uid === 0) mkdirSync("/run/sshd", { recursive: true, mode: 0o755 });
  const configPath = join(account.dir, "sshd_config");
  writeFileSync(configPath, sshdConfig(account, options));
  return SshServer.start(account, options.hostKeyType, async (port, hostKey) => {
    const args = ["-D", "-e", "-f", configPath, "-h", hostKey.path, "-p", String(port)];
    const process = account.startServer("/usr/sbin/sshd", args);
    await process.waitForOutput("Server listening on");
    return process;
  });
}

function sshdConfig({ home, environment }: Account, options: SshdOptions): string {
  const { password, keyboardInteractive, config = [], sftp = `internal-sftp -d ${home}` } = options;
  const yesIf = (condition: unknown) => (condition ? "yes" : "no");
  return [
    ...config,
    `ListenAddress ${LOOPBACK}`,
    "PidFile none",
    "LogLevel VERBOSE",
    "MaxStartups 200",
    "StrictModes no",
    "PermitRootLogin yes",
    "PermitUserRC no",
    "PrintMotd no",
    "PrintLastLog no",
    `AuthorizedKeysFile ${home}/.ssh/authorized_keys`,
    `SetEnv HOME=${home} PATH=${environment.PATH} LANG=${environment.LANG}`,
    `PasswordAuthentication ${yesIf(password && !keyboardInteractive)}`,
    `KbdInteractiveAuthentication ${yesIf(keyboardInteractive)}`,
    `UsePAM ${yesIf(keyboardInteractive)}`,
    sftp ? `Subsystem sftp ${sftp}\n` : "",
  ].join("\n");
}

/** Needs private accounts, since Dropbear reads the keys in the account's own home folder. */
export async function startDropbear(options: AccountOptions & { args?: string[] } = {}): Promise<SshServer> {
  if (!hasPrivateAccounts) throw new Error("Dropbear needs root");
  const account = await Account.create(options);
  return SshServer.start(account, "ed25519", async (port, hostKey) => {
    const converted = `${hostKey.path}.dropbear`;
    await run("dropbearconvert", ["openssh", "dropbear", hostKey.path, converted]);
    const args = ["-F", "-E", "-m", "-r", converted, "-p", `${LOOPBACK}:${port}`, ...(options.args ?? [])];
    const process = account.startServer("/usr/sbin/dropbear", args);
    await process.waitForOutput("Not backgrounding");
    return process;
  });
}

/**
 * tinysshd, one process per connection as from inetd. It serves a single channel, and ends the connection when that
 * closes. Needs private accounts, since it reads the keys in the account's own home folder.
 */
export async function startTinysshd(options: AccountOptions = {}): Promise<SshServer> {
  if (!hasPrivateAccounts) throw new Error("tinysshd needs root");
  const account = await Account.create({ ...options, privateTmp: true });
  const keys = join(account.dir, "tinyssh");
  await run("/usr/sbin/tinysshd-makekey", ["-q", keys]);
  return SshServer.start(account, "ed25519", async (port) => {
    const server = `EXEC:/usr/sbin/tinysshd -v -x sftp=/usr/lib/openssh/sftp-server ${keys}`;
    const listener = `TCP-LISTEN:${port},bind=${LOOPBACK},reuseaddr,fork`;
    const process = account.startServer("socat", [listener, server]);
    await waitFor(
      () => isListening(port),
      () => `port ${port} of tinysshd`,
    );
    return process;
  });
}

/**
 * The scripted SSH server of `ssh-tamper.py`, for what real servers cannot be made to do: it lets any password in and
 * misbehaves on the first shell in the way `trick` names; "jump" with a port takes every forwarded connection there.
 * Returns its port.
 */
export async function startTamperingSsh(trick: string, ...args: string[]): Promise<number> {
  const script = join(repositoryRoot, "tests/support/ssh-tamper.py");
  const server = new Process("/usr/bin/python3", [script, trick, ...args], { ownStdout: true });
  const [line] = await once(createInterface({ input: server.child.stdout }), "line");
  return Number(line);
}
