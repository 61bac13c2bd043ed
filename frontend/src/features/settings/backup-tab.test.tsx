import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast } from "sonner";
import { afterEach, expect, test, vi } from "vitest";
import type { HostView } from "@/platform";
import { installFakeDesktop } from "@/platform/fake-desktop";
import { appStore } from "@/store";
import { BackupTab } from "./backup-tab";

const click = (name: string) => userEvent.click(screen.getByRole("button", { name }));

afterEach(() => {
  vi.restoreAllMocks();
  appStore.setState(appStore.getInitialState());
});

test("secrets are exported only under a passphrase", async () => {
  const { calls } = installFakeDesktop();
  const error = vi.spyOn(toast, "error");
  render(<BackupTab />);
  await click("导出全量配置备份");
  await userEvent.click(screen.getByLabelText(/口令加密导出/));
  await userEvent.type(screen.getByLabelText("备份加密口令"), "  ");
  await click("导出全量配置备份");
  expect(error).toHaveBeenCalledWith("开启口令加密导出时必须输入备份口令");
  await userEvent.type(screen.getByLabelText("备份加密口令"), "pass ");
  await click("导出全量配置备份");

  expect(calls.filter(([command]) => command === "export_config_bundle").map(([, args]) => args)).toMatchObject([
    { options: { includeSecrets: false, encryptPassphrase: null } },
    { options: { includeSecrets: true, encryptPassphrase: "pass" } },
  ]);
});

test("a session file is offered under a name that is safe on any system", async () => {
  const { calls } = installFakeDesktop();
  appStore.setState({ hosts: [{ id: "h", name: "web/01 生产" } as HostView] });
  render(<BackupTab />);
  await click("导出 .xsh 文件");
  expect(calls.at(-1)).toMatchObject(["shell:save_dialog", { defaultPath: "web_01_生产.xsh" }]);
});

function chooseBackup(text: string) {
  const input = document.querySelector("input[type=file]") as HTMLInputElement;
  fireEvent.change(input, { target: { files: [new File([text], "backup.json")] } });
}

test("the chosen backup goes to the back end, whose refusal is shown", async () => {
  const { calls } = installFakeDesktop(() => Promise.reject("wrong passphrase"));
  const error = vi.spyOn(toast, "error");
  render(<BackupTab />);
  await userEvent.click(screen.getByLabelText(/与现有配置合并/));
  await click("选择备份文件导入");
  chooseBackup("{}");

  await waitFor(() => expect(error).toHaveBeenCalledWith("导入备份失败: wrong passphrase"), { timeout: 30_000 });
  expect(calls).toEqual([["review_config_bundle", { rawJson: "{}", passphrase: null }]]);
});

test("changes to the agent's permissions are shown one by one, and taken only on a yes", async () => {
  const agentChanges = [
    { key: "mcp.defaultPolicy", current: '"ask"', imported: '"allow"' },
    { key: "mcp.hostPolicies[\u202eweb]", current: "null", imported: '"allow"' },
  ];
  const result = { hostsImported: 0, snippetsImported: 0, knownHostsImported: 0, settingsUpdated: true, merge: true };
  installFakeDesktop((command) => (command === "review_config_bundle" ? { agentChanges } : null));
  const importConfigBundle = vi.fn(async () => result);
  appStore.setState({ importConfigBundle });
  render(<BackupTab />);
  const imports = () => importConfigBundle.mock.calls.map((args: unknown[]) => args[3]);

  for (const [answer, agentSettings] of [
    ["取消", null],
    ["保留本机设置，导入其余内容", "keep"],
    ["接受以上更改并导入", "take"],
  ] as const) {
    const before = imports().length;
    await click("选择备份文件导入");
    chooseBackup("{}");
    const dialog = await screen.findByRole("dialog", { name: "导入会更改权限与信任设置" });
    expect(dialog.textContent).toContain('mcp.defaultPolicy: "ask" → "allow"');
    expect(dialog.textContent).toContain("mcp.hostPolicies[\\u{202E}web]");
    await userEvent.click(screen.getByRole("button", { name: answer }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(imports().length).toBe(before + (agentSettings ? 1 : 0)));
    if (agentSettings) expect(importConfigBundle.mock.calls.at(-1)?.slice(3)).toEqual([agentSettings, agentChanges]);
  }
});
