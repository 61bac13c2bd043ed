import { spawnSync } from "node:child_process";
import { appendFileSync, chmodSync, readFileSync } from "node:fs";
import { userInfo } from "node:os";
import { join } from "node:path";
import { privateEnvironment, tempDir, writeFiles, writeScript } from "./folders";
import { Process, run } from "./process";

/**
 * Whether servers can be given accounts of their own, in a private mount namespace. That takes root: guard tests of
 * passwords, unprivileged users and Dropbear with `test.skipIf(!hasPrivateAccounts)`.
 */
export const hasPrivateAccounts = userInfo().uid === 0 && spawnSync("unshare", ["--mount", "true"]).status === 0;

export interface AccountOptions {
  /** Needs private accounts. */
  password?: string;
  /** A user who owns nothing but the home folder, for tests of refused access. Needs private accounts. */
  unprivileged?: boolean;
  /** The server's PAM `auth` lines, in place of the password check. Needs private accounts. */
  pamAuth?: string[];
  /** The server sees a /tmp that only root may write to, as servers that check every folder above a key insist. */
  privateTmp?: boolean;
  /** The account's login shell, which runs every command the server is sent. Needs private accounts. */
  shell?: string;
}

const UNPRIVILEGED_ID = 54_321;

/** The user that a test server logs in, with a home folder of the test's own. */
export class Account {
  /** For the server's own files. */
  readonly dir = tempDir("server");
  readonly home = join(this.dir, "home");
  readonly username = hasPrivateAccounts ? "tester" : userInfo().username;
  readonly environment = privateEnvironment(this.home);

  private constructor(
    /** The id that owns the home folder and what the server makes for the user. */
    readonly uid: number,
  ) {}

  static async create(options: AccountOptions): Promise<Account> {
    const account = new Account(hasPrivateAccounts && options.unprivileged ? UNPRIVILEGED_ID : userInfo().uid);
    account.writeHome();
    if (hasPrivateAccounts) await account.writeSystemFiles(options);
    else if (options.password || options.unprivileged || options.pamAuth || options.shell)
      throw new Error("this server needs root");
    return account;
  }

  authorize(publicKey: string): void {
    appendFileSync(join(this.home, ".ssh/authorized_keys"), `${publicKey}\n`);
  }

  /** Puts a shell script first on the user's PATH. */
  standIn(name: string, script: string): string {
    return writeScript(join(this.home, "bin"), name, script);
  }

  /** Starts a server that sees this account in place of the machine's. */
  startServer(program: string, args: string[]): Process {
    const options = { env: this.environment };
    if (!hasPrivateAccounts) return new Process(program, args, options);
    return new Process("unshare", ["--mount", join(this.dir, "enter"), program, ...args], options);
  }

  private writeHome(): void {
    const profile = `cd; PATH='${this.environment.PATH}'; PS1='test$ '; unset HISTFILE\n`;
    writeFiles(this.home, {
      ".profile": profile,
      ".bashrc": profile,
      ".inputrc": "set enable-bracketed-paste off\n",
      ".ssh/authorized_keys": "",
      "bin/": "",
    });
    chmodSync(this.dir, 0o755);
  }

  private async writeSystemFiles({
    password,
    unprivileged,
    pamAuth,
    privateTmp,
    shell = "/bin/bash",
  }: AccountOptions): Promise<void> {
    const id = unprivileged ? UNPRIVILEGED_ID : 0;
    const hash = password ? (await run("openssl", ["passwd", "-6", "-stdin"], { input: password })).trim() : "*";
    const auth = pamAuth ?? ["auth required pam_unix.so nodelay"];
    const files = {
      passwd: `${this.username}:x:${id}:${id}::${this.home}:${shell}\n${readFileSync("/etc/passwd", "utf8")}`,
      shadow: `${this.username}:${hash}:20000:0:99999:7:::\n`,
      // The machine's own profile may be slow or talkative.
      profile: "",
      "pam.d/sshd": [...auth, "account required pam_permit.so", "session required pam_permit.so", ""].join("\n"),
    };
    writeFiles(join(this.dir, "etc"), files);
    const steps = [
      "set -e",
      ...Object.keys(files).map((name) => `mount --bind '${this.dir}/etc/${name}' /etc/${name}`),
      // Logins are recorded under these two.
      "mount -t tmpfs -o mode=755 none /run",
      "mount -t tmpfs none /var/log",
      "mkdir -m 755 /run/sshd",
      ...(privateTmp
        ? [
            `mkdir /run/account && mount --bind '${this.dir}' /run/account`,
            "mount -t tmpfs -o mode=755 none /tmp",
            `mkdir -p '${this.dir}' && mount --bind /run/account '${this.dir}'`,
          ]
        : []),
      'exec "$@"',
    ];
    writeScript(this.dir, "enter", steps.join("\n"));
    if (unprivileged) await run("chown", ["-R", `${id}:${id}`, this.home]);
  }
}
