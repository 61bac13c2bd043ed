import { spawnSync } from "node:child_process";
import { userInfo } from "node:os";
import { join } from "node:path";
import { repositoryRoot } from "./folders";
import { Process, type ProcessOptions, run } from "./process";

/**
 * A real second account of this machine, unprivileged, that owns nothing of the user's: the neighbour that a test plays
 * to see what of the user's it can read, change or hold up. Made with `useradd` when the tests run as root, and reused
 * where it exists already.
 */
export const OTHER_ACCOUNT = "tessaron-other";

export interface OtherAccount {
  name: string;
  uid: number;
  gid: number;
  /** Starts a program as the other account, in the background. */
  start(program: string, args?: string[], options?: ProcessOptions): Process;
  /** Runs a program as the other account to its end; a failure throws with its standard error. */
  run(program: string, args?: string[], input?: string): Promise<string>;
  /** Runs a Python script as the other account in the background; its lines of output are in `output`. */
  python(script: string, args?: string[]): Process;
  /** What the other account can do to each path: see `probe-access.py`. */
  probe(paths: string[]): Promise<Record<string, string[]>>;
}

function idsOf(name: string): { uid: number; gid: number } | undefined {
  const uid = spawnSync("id", ["-u", name], { encoding: "utf8" });
  const gid = spawnSync("id", ["-g", name], { encoding: "utf8" });
  if (uid.status !== 0 || gid.status !== 0) return undefined;
  return { uid: Number(uid.stdout), gid: Number(gid.stdout) };
}

/** Several test files may make it at once: useradd refuses while another holds the password file's lock. */
function makeAccount(): void {
  for (let attempt = 0; attempt < 50 && !idsOf(OTHER_ACCOUNT); attempt++) {
    const made = spawnSync("useradd", [
      "--no-create-home",
      "--home-dir",
      "/nonexistent",
      "--shell",
      "/bin/sh",
      OTHER_ACCOUNT,
    ]);
    if (made.status !== 0) spawnSync("sleep", ["0.1"]);
  }
}

const isRoot = userInfo().uid === 0;

function findOtherAccount(): OtherAccount | undefined {
  if (isRoot) makeAccount();
  const ids = idsOf(OTHER_ACCOUNT);
  if (!ids) return undefined;
  // Root becomes the account directly; anyone else only where sudo lets them without a password.
  const prefix = isRoot
    ? ["setpriv", `--reuid=${ids.uid}`, `--regid=${ids.gid}`, "--init-groups", "--reset-env", "--"]
    : ["sudo", "-n", "-u", OTHER_ACCOUNT, "--"];
  if (!isRoot && spawnSync(prefix[0], [...prefix.slice(1), "true"]).status !== 0) return undefined;
  const [program0, ...rest] = prefix;
  const account: OtherAccount = {
    name: OTHER_ACCOUNT,
    ...ids,
    start: (program, args = [], options = {}) => new Process(program0, [...rest, program, ...args], options),
    run: (program, args = [], input) => run(program0, [...rest, program, ...args], { input }),
    python: (script, args = []) => account.start("/usr/bin/python3", ["-u", "-c", script, ...args], { cwd: "/" }),
    probe: async (paths) =>
      JSON.parse(
        await account.run(
          "/usr/bin/python3",
          [join(repositoryRoot, "tests/support/probe-access.py")],
          paths.join("\0"),
        ),
      ),
  };
  return account;
}

/** The other account, or undefined where this machine cannot give the tests one. */
export const otherAccount: OtherAccount | undefined = findOtherAccount();

/** Why tests of the other account are skipped here. */
export const noOtherAccount = otherAccount
  ? ""
  : `no second account: run as root (which makes "${OTHER_ACCOUNT}"), or create "${OTHER_ACCOUNT}" and let this user sudo to it without a password`;
