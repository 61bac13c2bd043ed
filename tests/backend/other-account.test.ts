// A real second account of the machine, and of the user's server on it, tries to read, change or hold up what the
// program makes: files, folders, sockets, ports and command lines. It gets nothing.

import { randomBytes } from "node:crypto";
import {
  chmodSync,
  chownSync,
  existsSync,
  lstatSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";
import { describe, expect, test } from "vitest";
import {
  freePort,
  isListening,
  Process,
  privateEnvironment,
  programPath,
  startHeadless,
  startSshd,
  tempDir,
  waitFor,
} from "../support";
import { Agent, enableMcp, readAuditLog, startWithAgent } from "../support/mcp";
import { noOtherAccount, type OtherAccount, otherAccount } from "../support/other-account";
import { installServerTools } from "../support/server-tools";

const other = otherAccount as OtherAccount;
const title = (name: string) => (noOtherAccount ? `${name} (skipped: ${noOtherAccount})` : name);

/**
 * Reads every process's command line, and tries its environment, as fast as it can, and says where one of the
 * needles (given on standard input, so that they are on no command line of its own) appears.
 */
function watchCommandLines(needles: string[]): Process {
  const watcher = other.python(`
import os, sys
needles = [bytes.fromhex(word) for word in sys.stdin.readline().split()]
told = set()
passes = 0
while True:
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        for part in ("cmdline", "environ"):
            try:
                with open(f"/proc/{pid}/{part}", "rb") as seen:
                    text = seen.read()
            except OSError:
                continue
            for needle in needles:
                if needle in text and (pid, needle) not in told:
                    told.add((pid, needle))
                    print("seen in", part, text[:300], flush=True)
    passes += 1
    if passes == 1:
        print("watching", flush=True)`);
  watcher.child.stdin.write(`${needles.map((needle) => Buffer.from(needle).toString("hex")).join(" ")}\n`);
  return watcher;
}

/** Opens every entry of each folder as soon as it is there, and says when one began with `secret`. */
function raceFolders(secret: string, ...folders: string[]): Process {
  return other.python(
    `
import os, sys
secret, folders = sys.argv[1].encode(), sys.argv[2:]
told = set()
print("racing", flush=True)
while True:
    for folder in folders:
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            try:
                with open(os.path.join(folder, name), "rb") as copy:
                    if copy.read(len(secret) + 32).startswith(secret) and name not in told:
                        told.add(name)
                        print("read", name, flush=True)
            except OSError:
                pass`,
    [secret, ...folders],
  );
}

/** Every path under `root`, itself included, without following links. */
/**
 * Makes each file anew, open to others, and has the other account open them while it can: on each line it is sent, it
 * prints what it reads through them since.
 */
async function holdOpenAsOther(paths: string[]): Promise<Process> {
  for (const path of paths) {
    writeFileSync(path, "", { mode: 0o644 });
    chmodSync(path, 0o644);
  }
  const holder = other.python(
    `
import sys
held = [open(path, "rb") for path in sys.argv[1:]]
print("holding", flush=True)
for line in sys.stdin:
    for file in held:
        file.seek(0); print("read", file.read(), flush=True)`,
    paths,
  );
  await holder.waitForOutput("holding");
  return holder;
}

function walk(root: string): string[] {
  const paths = [root];
  if (lstatSync(root).isDirectory()) for (const name of readdirSync(root)) paths.push(...walk(join(root, name)));
  return paths;
}

/** What the other account could do to each path, for those where it could do anything at all. */
async function openToOther(paths: string[]): Promise<Record<string, string[]>> {
  const found = await other.probe(paths);
  return Object.fromEntries(
    Object.entries(found).filter(
      ([, done]) => done.length > 0 && !done.includes("unseen") && !done.includes("missing"),
    ),
  );
}

describe.skipIf(!otherAccount)(title("as another account of the machine"), () => {
  test("nothing the program keeps or saves in a home that others may enter can be read, changed or replaced", async () => {
    const { app, agent, endpoint, server, succeed, connect } = await startWithAgent({
      defaultPolicy: "allow",
      requireApprovalForHighRisk: false,
    });
    // Many homes are open to every account; only the program's own modes then keep its files.
    chmodSync(app.home, 0o755);
    await app.invoke("upsert_host", {
      input: {
        name: "db",
        group: "",
        host: "db.internal",
        port: 22,
        username: "u",
        authType: "password",
        password: "pw-in-clear",
      },
    });
    // Saved where the export dialog says: the hosts with their secrets, and the configuration bundle.
    const exported = join(app.home, "hosts-export.json");
    writeFileSync(exported, "an older export that others could read", { mode: 0o644 });
    const hosts: string = await app.invoke("export_hosts_json", { includeSecrets: true });
    expect(hosts).toContain("pw-in-clear");
    await app.invoke("save_text_to_path", { path: exported, content: hosts });
    const bundle: string = await app.invoke("export_config_bundle", {});
    await app.invoke("save_text_to_path", { path: join(app.home, "tessaron-bundle.json"), content: bundle });

    // A session with its recording, an agent's calls in the audit, a download and a diagnostics report.
    await app.updateSettings({ autoRecordSessions: true });
    const pane = await app.openPane(await app.connect(server, { name: "rec" }));
    await pane.run("echo recorded");
    writeFileSync(join(server.home, "private.txt"), "server secret", { mode: 0o600 });
    chownSync(join(server.home, "private.txt"), server.account.uid, server.account.uid);
    const downloads = join(app.home, "Downloads");
    mkdirSync(downloads, { mode: 0o755 });
    const session_id = await connect();
    await succeed("sftp_download", { session_id, remote_path: "private.txt", local_dir: downloads });
    expect(readFileSync(join(downloads, "private.txt"), "utf8")).toBe("server secret");
    await app.invoke("export_diagnostics_report");
    expect((await agent.call("list_hosts")).isError).toBe(false);
    const bridge = await Agent.overStdio(app.dataDir, "--require-desktop");
    expect((await bridge.call("list_hosts")).isError).toBe(false);

    // The home itself is open to listing, and nothing in it to more; the bundle and the export are the user's alone.
    const made = walk(app.home);
    expect(made).toEqual(expect.arrayContaining([exported, join(app.dataDir, "mcp_audit.jsonl")]));
    expect(await openToOther(made)).toEqual({ [app.home]: ["read"], [downloads]: ["read"] });
    expect(endpoint.token.length).toBeGreaterThan(0);

    // In a folder that all may write to, the other account put a link at the name an export is saved under, to a file
    // of the user's: the user would replace it unawares.
    const shared = tempDir("shared");
    chmodSync(shared, 0o1777);
    const profile = join(app.home, ".profile");
    writeFileSync(profile, "the user's own");
    await other.run("/bin/ln", ["-s", profile, join(shared, "hosts.json")]);
    expect(await app.failure("save_text_to_path", { path: join(shared, "hosts.json"), content: hosts })).toContain(
      "it is a link that another account made",
    );
    expect(readFileSync(profile, "utf8")).toBe("the user's own");
  });

  test("a data folder, or a record file, that the other account made is refused by name, and nothing of it is used", async () => {
    const port = await freePort();
    const planted = `/tmp/tessaron-data-${process.pid}-${port}`;
    rmSync(planted, { recursive: true, force: true });
    const settings = JSON.stringify({ mcp: { enabled: true, port, authToken: "the-others-token" } });
    await other.run("/bin/sh", ["-c", `mkdir -m 777 ${planted} && cat > ${planted}/settings.json`], settings);
    try {
      const home = tempDir("home");
      const program = new Process(programPath("tessaron-headless"), ["--data-dir", planted], {
        env: privateEnvironment(home),
      });
      await program.waitForOutput(`refusing data folder entry ${planted}: it belongs to another account`);
      expect(await program.waitForExit()).toBe(1);
      expect([readFileSync(join(planted, "settings.json"), "utf8"), await isListening(port)]).toEqual([
        settings,
        false,
      ]);

      // The user's own folder, in which the other account left a record file through a door that stood open.
      const mine = tempDir("data");
      chmodSync(mine, 0o733);
      await other.run("/bin/sh", ["-c", `cat > ${mine}/settings.json`], settings);
      chmodSync(mine, 0o700);
      const refused = new Process(programPath("tessaron-headless"), ["--data-dir", mine], {
        env: privateEnvironment(home),
      });
      await refused.waitForOutput(`refusing data folder entry ${mine}/settings.json: it belongs to another account`);
      expect([await refused.waitForExit(), await isListening(port)]).toEqual([1, false]);

      // A home of the other account's, as a HOME kept across a change of user leaves it: not even a log is made there.
      const theirs = `${planted}-home`;
      await other.run("/bin/mkdir", ["-m", "755", theirs]);
      const stranger = new Process(programPath("tessaron-headless"), [], { env: privateEnvironment(theirs) });
      await stranger.waitForOutput(`refusing data folder entry ${theirs}: a folder on the way to the data folder`);
      expect([await stranger.waitForExit(), readdirSync(theirs)]).toEqual([1, []]);
    } finally {
      for (const made of [planted, `${planted}-home`]) rmSync(made, { recursive: true, force: true });
    }
  });

  test("the other account's connections hold up neither the endpoint, nor the bridge, nor a second start", async () => {
    const app = await startHeadless();
    const port = await freePort();
    // It listens first on the IPv6 side of the endpoint's port, alone.
    const listener = other.start(process.execPath, [
      "-e",
      `require("node:net").createServer((s) => s.end()).listen({ port: ${port}, host: "::", ipv6Only: true },
         () => console.log("listening"))`,
    ]);
    await listener.waitForOutput("listening");
    const endpoint = await enableMcp(app, { port });

    // 300 connections that never say a word, on the endpoint and on the socket where a second start reaches the first.
    const contact = () => readFileSync(join(app.dataDir, ".tessaron.lock"), "utf8").split("\n")[1] ?? "";
    const [, address] = (await waitFor(() => contact().startsWith("window ") && contact())).split(" ");
    const idle = other.python(`
import socket, time
held = []
for _ in range(300):
    s = socket.create_connection(("127.0.0.1", ${port})); held.append(s)
for _ in range(40):
    s = socket.socket(socket.AF_UNIX); s.connect("\\0${address}"); held.append(s)
print("holding", len(held), flush=True)
time.sleep(120)`);
    await idle.waitForOutput("holding 340");

    const agent = await Agent.overHttp(endpoint);
    expect((await agent.call("list_hosts")).isError).toBe(false);
    const bridge = await Agent.overStdio(app.dataDir, "--require-desktop");
    expect((await bridge.call("list_hosts")).isError).toBe(false);
    expect(bridge.remarks).toContain("connected to running Tessaron GUI");
    expect(readAuditLog(app.dataDir)).toHaveLength(2);

    const second = new Process(programPath("tessaron-headless"), ["--data-dir", app.dataDir], {
      env: privateEnvironment(app.home),
    });
    expect(await second.waitForExit()).toBe(0);
    expect(await app.nextEvent("shell:open-window")).toMatchObject({ label: "main" });
  });

  test("the contact that a second start follows is the user's alone, and leads to no socket of the other account", async () => {
    // A home open to every account, with a lock beside the data folder left from before, open to others as well.
    const home = tempDir("home");
    chmodSync(home, 0o755);
    const beside = join(home, ".data.lock");
    // The same of the folder's own lock, in a data folder that others could enter until it opened.
    const inside = join(home, "data/.tessaron.lock");
    mkdirSync(join(home, "data"), { mode: 0o755 });
    // The other account holds them open from before, and reads through them what is written later.
    const holder = await holdOpenAsOther([beside, inside]);
    const app = await startHeadless({ home, dataDir: join(home, "data") });
    const lock = join(app.dataDir, ".tessaron.lock");
    const contact = () => readFileSync(lock, "utf8").split("\n")[1] ?? "";
    const [, , token] = (await waitFor(() => contact().startsWith("window ") && contact())).split(" ");
    expect(readFileSync(beside, "utf8")).toContain(token);
    expect(await openToOther([beside, lock])).toEqual({});
    holder.child.stdin.write("\n");
    await holder.waitForOutput(/(read b[^\n]*\n){2}/);
    expect(holder.output).not.toContain(token);

    // The owner's socket taken by the other account, as it may be once the owner is gone, under the name in the note.
    const name = `tessaron-taken-${process.pid}`;
    const taker = other.python(`
import socket
s = socket.socket(socket.AF_UNIX); s.bind("\\0${name}"); s.listen(8)
print("listening", flush=True)
while True:
    peer, _ = s.accept(); peer.settimeout(2)
    try:
        print("heard", peer.recv(200), flush=True)
    except OSError:
        pass
    peer.close()`);
    await taker.waitForOutput("listening");
    const [pidLine] = readFileSync(lock, "utf8").split("\n");
    writeFileSync(lock, `${pidLine}\nwindow ${name} ${token}\n`);
    const second = new Process(programPath("tessaron-headless"), ["--data-dir", app.dataDir], {
      env: privateEnvironment(home),
    });
    await second.waitForExit();
    // It may connect, and sends nothing.
    expect(taker.output).not.toMatch(/heard b'.+'/);
    expect(app.events("shell:open-window")).toEqual([]);
  });

  test("a log that grows in place, open to others from before, is read by them no further", async () => {
    // A data folder that others could enter, as an older program left it, with its logs open to them as well.
    const home = tempDir("home");
    chmodSync(home, 0o755);
    const dataDir = join(home, "data");
    mkdirSync(join(dataDir, "logs"), { recursive: true, mode: 0o755 });
    chmodSync(dataDir, 0o711);
    chmodSync(join(dataDir, "logs"), 0o755);
    const audit = join(dataDir, "mcp_audit.jsonl");
    const log = join(dataDir, "logs/tessaron.log");
    // The other account opened them while it could, and reads on through what it holds.
    const holder = await holdOpenAsOther([audit, log]);
    const app = await startHeadless({ home, dataDir });
    const agent = await Agent.overHttp(await enableMcp(app));
    expect((await agent.call("list_hosts")).isError).toBe(false);
    expect(readAuditLog(dataDir)).toHaveLength(1);
    expect(readFileSync(log, "utf8")).toContain("started");
    holder.child.stdin.write("\n");
    await holder.waitForOutput(/(read b[^\n]*\n){2}/);
    expect(holder.output).not.toMatch(/list_hosts|started/);
    expect([audit, log, dataDir].map((path) => statSync(path).mode & 0o777)).toEqual([0o600, 0o600, 0o700]);
    expect(await openToOther([audit, log, dataDir, join(dataDir, "logs")])).toEqual({});
  });

  test("in a folder that the other account may change, nothing is written, not even through a link it put there", async () => {
    // The user let every account write to the logs folder, and to a folder that exports are saved to.
    const home = tempDir("home");
    chmodSync(home, 0o755);
    const dataDir = join(home, "data");
    const logs = join(dataDir, "logs");
    const shared = join(home, "shared");
    for (const folder of [logs, shared]) mkdirSync(folder, { recursive: true });
    for (const [folder, mode] of [
      [dataDir, 0o711],
      [logs, 0o777],
      [shared, 0o777],
    ] as const)
      chmodSync(folder, mode);
    const profile = join(home, ".profile");
    writeFileSync(profile, "the user's own");
    await other.run("/bin/ln", ["-s", profile, join(logs, "tessaron.log")]);
    const app = await startHeadless({ home, dataDir });
    const hosts: string = await app.invoke("export_hosts_json", { includeSecrets: true });
    for (const name of ["hosts.json", "new.json"]) {
      expect(await app.failure("save_text_to_path", { path: join(shared, name), content: hosts })).toContain(
        `its folder ${shared} lets other accounts replace what it holds`,
      );
    }
    await app.stop();
    expect(readFileSync(profile, "utf8")).toBe("the user's own");
    expect(readdirSync(shared)).toEqual([]);
    expect(app.process.output).toContain(`Not writing the log: its folder ${logs} lets other accounts`);
  });

  test("an SSH agent that the other account runs at the name the user's variable gives is not used", async () => {
    const folder = tempDir("agent");
    chmodSync(folder, 0o777);
    const socket = join(folder, "socket");
    const agent = other.start("/usr/bin/ssh-agent", ["-D", "-a", socket]);
    await agent.waitForOutput("Agent pid");
    const [server, app] = await Promise.all([startSshd(), startHeadless({ env: { SSH_AUTH_SOCK: socket } })]);
    await expect(app.connect(server, { authType: "agent" })).rejects.toThrow(
      "the SSH agent that SSH_AUTH_SOCK names is another account's",
    );
    await agent.kill();
  });

  test("no token, password or crontab is on a command line or in an environment that the other account can read", async () => {
    const { app, server, endpoint } = await startWithAgent({ defaultPolicy: "allow" }, { unprivileged: true });
    const tools = installServerTools(server);
    const passwords = Array.from({ length: 5 }, (_, round) => `hunter-${round}-${process.pid}`);
    const control = `seen-by-all-${process.pid}`;
    const watcher = watchCommandLines([control, endpoint.token, ...passwords]);
    await watcher.waitForOutput("watching");
    // It does see what a command line holds.
    const shown = new Process("/bin/sh", ["-c", "sleep 60", control]);
    await watcher.waitForOutput(control);
    await shown.kill();
    watcher.output = "";

    // The bridge in both of its modes: with the running program's own file, and explicit with a private token file or
    // the token in its environment.
    const file = join(tempDir(), "token");
    writeFileSync(file, endpoint.token, { mode: 0o600 });
    for (const args of [["--require-desktop"], ["--endpoint", endpoint.url, "--token-file", file]]) {
      const bridge = await Agent.overStdio(app.dataDir, ...args);
      expect((await bridge.call("list_hosts")).isError, args.join(" ")).toBe(false);
    }
    const fromEnvironment = new Process(programPath("tessaron-mcp"), ["--endpoint", endpoint.url], {
      env: { ...privateEnvironment(tempDir("home")), TESSARON_MCP_TOKEN: endpoint.token },
    });
    const lines = [
      {
        jsonrpc: "2.0",
        id: 1,
        method: "initialize",
        params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "t", version: "1" } },
      },
      { jsonrpc: "2.0", id: 2, method: "tools/call", params: { name: "list_hosts", arguments: {} } },
    ];
    fromEnvironment.child.stdin.write(lines.map((line) => `${JSON.stringify(line)}\n`).join(""));
    await fromEnvironment.waitForOutput('"isError":false');
    fromEnvironment.child.stdin.end();
    await fromEnvironment.waitForExit();
    // A token file that the other account made chooses the token for the user's agent: it is refused.
    const theirs = join(tempDir(), "token");
    chmodSync(dirname(theirs), 0o777);
    await other.run("/bin/sh", ["-c", `umask 077; cat > ${theirs}`], endpoint.token);
    const refused = new Process(programPath("tessaron-mcp"), ["--endpoint", endpoint.url, "--token-file", theirs], {
      env: privateEnvironment(tempDir("home")),
    });
    expect(await refused.waitForExit()).toBe(1);
    expect(refused.output).toContain(`the token file ${theirs} belongs to another account`);

    // Five crontab saves, each with a password in a job, on the server the other account shares.
    const { sessionId } = await app.connect(server);
    const tmpOfServer = () =>
      readdirSync("/tmp").filter((name) => {
        try {
          return lstatSync(join("/tmp", name)).uid === server.account.uid;
        } catch {
          return false;
        }
      });
    const before = tmpOfServer();
    for (const password of passwords) {
      const job = { id: "new", schedule: "@daily", command: `PGPASSWORD=${password} pg_dump shop > /srv/shop.sql` };
      await app.invoke("save_crontab_jobs", { sessionId, jobs: [job] });
      expect(tools.crontab()).toContain(password);
    }
    const text = tools.crontab();
    await app.invoke("save_crontab_jobs", { sessionId, jobs: await app.invoke("list_crontab_jobs", { sessionId }) });
    expect(tools.crontab()).toBe(text);
    // The copy kept of the last one is the user's alone, even where an older copy was open to others.
    const backup = join(server.home, ".tessaron-crontab.bak");
    chmodSync(backup, 0o644);
    await app.invoke("save_crontab_jobs", { sessionId, jobs: [] });
    expect([statSync(backup).mode & 0o777, readFileSync(backup, "utf8")]).toEqual([0o600, text]);
    expect(tmpOfServer()).toEqual(before);

    expect(watcher.output).not.toContain("seen in");
    await watcher.kill();
  });

  test("on the user's server, backups and transferred files are the account's alone from their first byte", async () => {
    const { app, server, succeed, answered, connect } = await startWithAgent(
      { defaultPolicy: "allow", requireApprovalForHighRisk: false },
      { unprivileged: true },
    );
    const { uid } = server.account;
    const ownedByServer = (path: string, content: string, mode: number) => {
      writeFileSync(path, content, { mode });
      chmodSync(path, mode);
      chownSync(path, uid, uid);
    };
    // A home that others may enter, as many are, and change nothing in.
    chmodSync(server.home, 0o755);
    const session_id = await connect();
    const folder = join(server.home, ".tessaron-mcp-backups");
    const conf = join(server.home, "app.conf");
    const secret = `old-contents-${process.pid}`;
    const racer = raceFolders(secret, folder);
    await racer.waitForOutput("racing");
    // It does read a copy that is open to it.
    mkdirSync(folder, { mode: 0o755 });
    ownedByServer(join(folder, "open"), secret, 0o644);
    await racer.waitForOutput("read open");
    rmSync(folder, { recursive: true });
    // Twenty backups, each into a folder made anew.
    for (let round = 0; round < 20; round++) {
      ownedByServer(conf, `${secret} ${round}`, 0o600);
      const { backupPath } = await succeed("sftp_write_file", { session_id, remote_path: conf, content: "new" });
      expect(readFileSync(backupPath, "utf8")).toBe(`${secret} ${round}`);
      rmSync(folder, { recursive: true });
    }
    expect(racer.output.split("\n").filter((line) => line.startsWith("read "))).toEqual(["read open"]);
    await racer.kill();

    // An upload and a download of large private files, raced in the folders where their copies are made.
    const local = join(app.home, "out");
    mkdirSync(local, { mode: 0o755 });
    chmodSync(app.home, 0o755);
    mkdirSync(join(server.home, "in"));
    chmodSync(join(server.home, "in"), 0o755);
    chownSync(join(server.home, "in"), uid, uid);
    const large = Buffer.concat([Buffer.from(secret), randomBytes(32 << 20)]);
    writeFileSync(join(local, "notes.txt"), large, { mode: 0o600 });
    writeFileSync(join(server.home, "id_app"), large, { mode: 0o600 });
    chownSync(join(server.home, "id_app"), uid, uid);
    const transfers = raceFolders(secret, local, join(server.home, "in"));
    await transfers.waitForOutput("racing");
    // Random bytes are asked about: nothing shows that they hold no key.
    const upload = { session_id, local_paths: [join(local, "notes.txt")], remote_dir: "in" };
    expect((await answered("once", "sftp_upload", upload)).isError).toBe(false);
    await succeed("sftp_download", { session_id, remote_path: "id_app", local_dir: local });
    expect(readFileSync(join(local, "id_app")).equals(large)).toBe(true);
    expect(transfers.output).not.toContain("read ");
    await transfers.kill();

    // Private folders whose files others could read but for them stay as closed when copied either way.
    const box = join(local, "box");
    mkdirSync(box, { mode: 0o700 });
    writeFileSync(join(box, "plain.txt"), "behind a closed folder", { mode: 0o644 });
    const remoteBox = join(server.home, "rbox");
    mkdirSync(remoteBox, { mode: 0o700 });
    ownedByServer(join(remoteBox, "plain.txt"), "behind a closed folder", 0o644);
    chownSync(remoteBox, uid, uid);
    // Nor does a server's folder open to all make one here that others may put things in.
    mkdirSync(join(remoteBox, "wide"));
    chmodSync(join(remoteBox, "wide"), 0o777);
    await succeed("sftp_upload", { session_id, local_paths: [box], remote_dir: "in" });
    await succeed("sftp_download", { session_id, remote_path: "rbox", local_dir: local });
    const copies = [join(server.home, "in/box"), join(local, "rbox")];
    expect(copies.map((copy) => readFileSync(join(copy, "plain.txt"), "utf8"))).toEqual(
      Array(2).fill("behind a closed folder"),
    );
    expect(copies.map((copy) => statSync(copy).mode & 0o777)).toEqual([0o700, 0o700]);
    expect(statSync(join(local, "rbox/wide")).mode & 0o022).toBe(0);
    expect(await openToOther(copies.flatMap((copy) => [copy, join(copy, "plain.txt")]))).toEqual({});
    // Copied again into folders of their names that are open to all, the files carry the closure with them.
    const openIn = join(server.home, "in/open");
    for (const folder of [join(openIn, "box"), join(local, "open/rbox")]) {
      mkdirSync(folder, { recursive: true, mode: 0o755 });
      chmodSync(folder, 0o755);
      if (folder.startsWith(server.home)) for (const made of [openIn, folder]) chownSync(made, uid, uid);
    }
    await succeed("sftp_upload", { session_id, local_paths: [box], remote_dir: "in/open" });
    await succeed("sftp_download", { session_id, remote_path: "rbox", local_dir: join(local, "open") });
    const carried = [join(openIn, "box/plain.txt"), join(local, "open/rbox/plain.txt")];
    expect(carried.map((copy) => readFileSync(copy, "utf8"))).toEqual(Array(2).fill("behind a closed folder"));
    expect(await openToOther(carried)).toEqual({});
    ownedByServer(conf, secret, 0o600);
    const { backupPath } = await succeed("sftp_write_file", { session_id, remote_path: conf, content: "new" });
    const paths = [join(server.home, "in/notes.txt"), join(local, "id_app"), folder, backupPath];
    expect(paths.every((path) => existsSync(path))).toBe(true);
    expect(await openToOther(paths)).toEqual({});
  });
});
