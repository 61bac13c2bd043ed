import { expect, test, vi } from "vitest";
import type { CreateTunnelRequest, backend as facade, TransferTask } from "../..";
import { demoPublicKey } from "../identity";
import { withFreshPage } from "../test-support";

let backend: typeof facade;
withFreshPage((loaded) => {
  backend = loaded;
});

const demo = ["demo", "demo-1"] as const;
const namesIn = async (path: string) => (await backend.sftpListDir(...demo, path)).entries.map(({ name }) => name);

test("a demo session on the desktop shares one tree between shell and SFTP and never asks the back end", async () => {
  const invoke = vi.fn();
  vi.stubGlobal("__TESSARON__", { invoke, listen: () => () => {} });
  let screen = "";
  await backend.subscribeTerminalData(({ data }) => {
    screen += new TextDecoder().decode(data);
  });

  await backend.openShellPane(...demo, "pane", 80, 24);
  vi.advanceTimersByTime(40);
  expect(screen).toContain("Tessaron Sandbox");

  await backend.sftpWriteText(...demo, "/opt/note", "来自 SFTP");
  await backend.writeShellPane("demo", "pane", "cd /opt && mkdir x && cat note\r");
  expect(screen).toContain("来自 SFTP");
  expect(await namesIn("/opt")).toEqual(["monitoring", "x", "note"]);

  screen = "";
  await backend.openShellPane(...demo, "pane", 80, 24);
  vi.advanceTimersByTime(40);
  expect(screen, "a reconnected pane keeps its directory").toContain("/opt");

  const [taskId] = await backend.sftpDownload(...demo, "/opt/note", "~", false);
  expect([await backend.sftpPauseTransfer(taskId), await backend.sftpResumeTransfer(taskId)]).toEqual([false, false]);
  expect(await backend.listDockerContainers(...demo)).toHaveLength(3);
  await backend.disconnectSession("demo-1");
  expect(invoke).not.toHaveBeenCalled();
});

test("renaming and deleting take a folder's contents along, but not its namesakes; a new mode shows at once", async () => {
  await backend.sftpCreateFile(...demo, "/var/logbook");
  await backend.sftpRename(...demo, "/var/log", "/var/old");
  expect(await namesIn("/var/old/nginx")).toEqual(["access.log"]);
  await backend.sftpChmod(...demo, "/var/old/nginx/access.log", "600");
  expect((await backend.sftpListDir(...demo, "/var/old/nginx")).entries).toMatchObject([
    { path: "/var/old/nginx/access.log", permissionsStr: "-rw-------", owner: "root" },
  ]);
  await backend.sftpDelete(...demo, "/var/old", true);
  expect(await namesIn("/var/old/nginx")).toEqual([]);
  expect(await namesIn("/var")).toEqual(["www", "logbook"]);
});

test("a transfer runs to its end, or to where it was cancelled", async () => {
  const seen: TransferTask[] = [];
  await backend.subscribeTransferProgress((task) => seen.push(task));
  const [whole, cut] = await backend.sftpUpload(...demo, ["C:\\tmp\\a.txt", "/tmp/b.txt"], "/opt/");
  expect(await namesIn("/opt")).toEqual(["monitoring", "a.txt", "b.txt"]);

  vi.advanceTimersByTime(500);
  await backend.sftpCancelTransfer(cut);
  vi.advanceTimersByTime(940);
  await backend.sftpCancelTransfer(whole);

  const of = (id: string) => seen.filter(({ taskId }) => taskId === id);
  expect(of(whole).map(({ status }) => status)).toEqual(["queued", ...Array(7).fill("running"), "completed"]);
  expect(of(cut).at(-1)).toMatchObject({ status: "cancelled", bytesTransferred: 612_500, speedBps: 0 });
  expect(vi.getTimerCount()).toBe(0);
});

test("tunnels conflict and count traffic only while they are active", async () => {
  const open = (change: Partial<CreateTunnelRequest>) =>
    backend.createTunnel({
      sessionId: "demo-1",
      kind: "local",
      localHost: "",
      localPort: 8080,
      remoteHost: "",
      remotePort: 80,
      ...change,
    });

  await expect(open({ localPort: Number.NaN })).rejects.toThrow("本地端口必须在 1 到 65535 之间");
  await expect(open({ remotePort: 0 })).rejects.toThrow("远程端口必须在 1 到 65535 之间");
  const local = await open({});
  await expect(open({ kind: "dynamic" })).rejects.toThrow("本地端口 127.0.0.1:8080 已被占用");
  const { remotePort } = await open({ kind: "remote", remotePort: 0 });
  await expect(open({ kind: "remote", remotePort })).rejects.toThrow(`远端监听端口 127.0.0.1:${remotePort} 已被占用`);

  await backend.stopTunnel(local.id);
  expect(await open({ kind: "dynamic" })).toMatchObject({ name: "SOCKS5 127.0.0.1:8080", remoteHost: "*" });
  vi.advanceTimersByTime(2000);
  expect((await backend.listTunnels()).map(({ bytesTx }) => bytesTx > 1280)).toEqual([false, true, true]);

  await backend.disconnectSession("demo-1");
  expect(vi.getTimerCount()).toBe(0);
});

test("metrics move, and a killed process is gone from every session", async () => {
  const before = await backend.pollMetrics(...demo);
  await backend.killProcess(...demo, 2410);
  const after = await backend.pollMetrics("demo", "demo-2");
  expect(after.cpuCores).not.toEqual(before.cpuCores);
  expect(after.processes.map(({ pid }) => pid)).toEqual([1688, 1142, 3104, 902, 4120]);
});

test("a public key is deployed once, and only as one line", async () => {
  for (const key of [demoPublicKey, "ssh-rsa AAAA", " ssh-rsa AAAA\n"]) await backend.deploySshKey("demo-1", key);
  await expect(backend.deploySshKey("demo-1", "ssh-rsa A\nssh-rsa B")).rejects.toThrow("公钥格式无效");
  expect(await backend.sftpReadText(...demo, "/home/ops/.ssh/authorized_keys")).toBe(
    `${demoPublicKey}\nssh-rsa AAAA\n`,
  );
});
