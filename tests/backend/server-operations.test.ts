import { readFileSync, statSync } from "node:fs";
import { createServer } from "node:net";
import { cpus, hostname, release, uptime } from "node:os";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { type Json, listen, Process, startHeadless, startSshd, waitFor } from "../support";
import { installServerTools } from "../support/server-tools";

async function connected() {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const tools = installServerTools(server);
  const { sessionId } = await app.connect(server);
  return {
    server,
    tools,
    invoke: (command: string, args = {}) => app.invoke(command, { sessionId, ...args }),
    failure: (command: string, args = {}) => app.failure(command, { sessionId, ...args }),
    sessionId,
  };
}

describe("metrics", () => {
  test("a snapshot agrees with this machine", async () => {
    const { invoke, failure, sessionId } = await connected();
    const before = uptime();
    const snapshot = await invoke("poll_server_metrics");
    const memTotalKb = Number(/MemTotal:\s*(\d+)/.exec(readFileSync("/proc/meminfo", "utf8"))?.[1]);
    expect(snapshot).toMatchObject({ sessionId, hostname: hostname(), kernel: release(), memTotalKb, netRxBps: 0 });
    expect(snapshot.cpuCores).toHaveLength(cpus().length);
    expect(snapshot.uptimeSec).toBeGreaterThanOrEqual(Math.floor(before));
    expect(snapshot.uptimeSec).toBeLessThanOrEqual(uptime());
    expect(snapshot.memUsedKb).toBeGreaterThan(0);
    expect(snapshot.processes.length).toBeGreaterThan(0);
    const links = [...readFileSync("/proc/net/dev", "utf8").matchAll(/(\S+):/g)].map(([, name]) => name);
    expect(snapshot.netInterfaces.map(({ name }: Json) => name)).toEqual(links.filter((name) => name !== "lo"));

    await invoke("disconnect_session");
    expect(await failure("poll_server_metrics")).toBe(`SSH session not found: ${sessionId}`);
  });

  test("listening ports come from the host's own tool", async () => {
    const { server, invoke } = await connected();
    const port = await listen(createServer());
    // The probe takes thirty rows only, and a busy machine has more.
    server.account.standIn("ss", `PATH=/usr/bin:/bin exec ss "$@" sport = :${port}`);
    const { listeningPorts } = await invoke("poll_server_metrics");
    expect(listeningPorts).toMatchObject([{ protocol: "tcp", localAddr: "127.0.0.1", port, pid: process.pid }]);
  });

  test.each(["Darwin", "FreeBSD"])("%s: uptime from the boot time, rates from the last reading", async (system) => {
    const { server, invoke } = await connected();
    const received = (bytes: number) =>
      server.account.standIn("netstat", `echo Name; echo 'en0 1500 <Link#4> aa:bb 7 0 ${bytes} 8 0 8000 0'`);
    server.account.standIn("uname", `echo ${system}`);
    server.account.standIn("date", "echo 1700003600");
    server.account.standIn("sysctl", `[ "$2" = kern.boottime ] && echo '{ sec = 1700000000, usec = 512 } Tue Nov 14'`);
    received(1000);
    const first = await invoke("poll_server_metrics");
    expect(first).toMatchObject({ uptimeSec: 3600, netRxTotal: 1000, netRxBps: 0 });
    received(901_000);
    const second = await invoke("poll_server_metrics");
    expect(second.netRxBps).toBe(Math.floor(900_000 / (Math.max(200, second.timestampMs - first.timestampMs) / 1000)));
  });
});

test("a process is ended, and a refusal is the host's own", async () => {
  const { invoke, failure } = await connected();
  const victim = new Process("sleep", ["600"]);
  await invoke("kill_remote_process", { pid: victim.pid });
  await waitFor(() => victim.status !== undefined);
  expect(await failure("kill_remote_process", { pid: 2 ** 31 - 1 })).toMatch(/No such process$/);
  for (const pid of [0, 2 ** 31]) expect(await failure("kill_remote_process", { pid })).toBe(`invalid pid ${pid}`);
});

test("containers are listed and acted on", async () => {
  const { server, tools, invoke, failure } = await connected();
  expect(await invoke("list_docker_containers")).toMatchObject([
    { id: "a1b2", name: "web", state: "running", ports: "0.0.0.0:80->80/tcp", memUsage: "20MiB / 2GiB" },
    { id: "c3d4", image: "postgres:16", status: "Exited (0) 2 days ago", ports: "", cpuPercent: "-" },
  ]);
  expect(await invoke("docker_container_action", { containerId: " web_1 ", action: " Restart " })).toBe("web_1");
  expect(tools.calls()).toEqual(["docker [restart] [web_1]"]);
  expect(await failure("docker_container_action", { containerId: "gone", action: "stop" })).toBe(
    "docker stop failed: No such container: gone",
  );

  server.account.standIn("sh", 'PATH=/nowhere exec /bin/sh "$@"');
  expect(await failure("list_docker_containers")).toBe("Docker CLI is not installed on this server");
  expect(await failure("list_systemd_services")).toBe("systemctl is not available on this server");
});

test("services are listed, and acted on through sudo when that is needed", async () => {
  const { tools, invoke, failure } = await connected();
  expect(await invoke("list_systemd_services")).toMatchObject([
    { unit: "nginx.service", loadState: "loaded", subState: "running", description: "A fast web server" },
    { unit: "backup.service", activeState: "failed" },
  ]);
  await invoke("systemd_service_action", { unit: "getty@tty1.service", action: "Reload" });
  expect(tools.calls()[1]).toBe("sudo [-n] [systemctl] [reload] [getty@tty1.service]");
  expect(await failure("systemd_service_action", { unit: "gone", action: "stop" })).toBe(
    "systemctl stop gone failed: Access denied\nAccess denied",
  );
});

test("hostile names and actions reach no shell", async () => {
  const { tools, failure } = await connected();
  const docker = (containerId: string, action = "stop") => failure("docker_container_action", { containerId, action });
  const systemd = (unit: string, action = "stop") => failure("systemd_service_action", { unit, action });
  for (const name of ["a b", "a;id", "$(id)", "`id`", "a'b", "a\nid", "../a", "*"]) {
    expect(await docker(name)).toBe("container ID/name contains illegal characters");
    expect(await systemd(name)).toBe("systemd unit name contains illegal characters");
  }
  for (const name of [" ", "--all", "-Helsewhere", "x".repeat(161)]) {
    expect(await docker(name)).toBe("invalid container ID/name");
    expect(await systemd(name)).toBe("invalid systemd unit name");
  }
  expect(await docker("web", "Kill")).toBe(
    "unsupported docker action 'kill'; expected start, stop, restart, pause, or unpause",
  );
  expect(await systemd("web", "stop; id")).toMatch(/^unsupported systemd action/);
  expect(tools.calls()).toEqual([]);
});

describe("crontab", () => {
  const job = { id: "new", schedule: "@daily", command: `echo "it's" $(id) \`id\` 100\\% 备份` };
  const OLD = "MAILTO=me\n0 3 * * * /opt/backup.sh\n";

  test("a first job, a rewrite with its backup, and an empty list", async () => {
    const { server, tools, invoke } = await connected();
    expect(await invoke("list_crontab_jobs")).toEqual([]);
    expect(await invoke("save_crontab_jobs", { jobs: [job] })).toEqual([
      { ...job, id: "cron-0", comment: "", enabled: true },
    ]);
    expect(await invoke("save_crontab_jobs", { jobs: [] })).toEqual([]);

    tools.setCrontab(OLD);
    const [old] = await invoke("list_crontab_jobs");
    await invoke("save_crontab_jobs", { jobs: [{ ...old, enabled: false }, job] });
    expect(tools.crontab()).toBe(`MAILTO=me\n# TESSARON_DISABLED: 0 3 * * * /opt/backup.sh\n@daily ${job.command}\n`);
    // The backup is the user's own, in the home rather than /tmp.
    expect(tools.crontabBackup()).toBe(OLD);
    expect(statSync(join(server.home, ".tessaron-crontab.bak")).mode & 0o777).toBe(0o600);
    // Saved back as they are, the jobs leave the text as it is; and while it is saved, no process's command line holds it.
    server.account.standIn(
      "crontab",
      `if [ "$1" = - ]; then ps -eo args > "$HOME/seen"; cat > "$HOME/crontab"; else cat "$HOME/crontab"; fi`,
    );
    const saved = tools.crontab();
    await invoke("save_crontab_jobs", { jobs: await invoke("list_crontab_jobs") });
    expect(tools.crontab()).toBe(saved);
    const seen = readFileSync(join(server.home, "seen"), "utf8");
    expect(seen).toMatch(/crontab -/);
    expect(seen).not.toContain("/opt/backup.sh");
  });

  test.each([
    [
      "crontab",
      '[ "$1" = - ] && cat > ~/crontab || { echo busy >&2; exit 1; }',
      "failed reading the current crontab: busy",
    ],
    ["crontab", '[ "$1" = -l ] || { echo "bad minute" >&2; exit 1; }', "failed installing crontab: bad minute"],
  ])("a failing %s leaves the old one in place (%#)", async (tool, script, error) => {
    const { server, tools, failure } = await connected();
    tools.setCrontab(OLD);
    server.account.standIn(tool, script);
    expect(await failure("save_crontab_jobs", { jobs: [job] })).toBe(error);
    expect(tools.crontab()).toBe(OLD);
  });

  test("one in another encoding is not rewritten", async () => {
    const { tools, invoke, failure } = await connected();
    tools.setCrontab(Buffer.from("@daily /opt/caf\xe9.sh\n", "latin1"));
    expect(await failure("save_crontab_jobs", { jobs: await invoke("list_crontab_jobs") })).toMatch(/not UTF-8/);
  });
});
