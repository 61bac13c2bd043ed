import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, test } from "vitest";
import type { HostView } from "@/platform";
import { formOf, type HostForm, inputOf, protocolChange } from "./editor/host-form";
import { LoginTriggers } from "./editor/login-triggers";
import { type HostFilter, tagCounts, visibleGroups } from "./inventory/host-filter";
import { parseQuickAddress } from "./inventory/quick-address";

const host = (fields: Partial<HostView>) =>
  ({ host: "10.0.0.1", username: "root", group: "", tags: [], notes: null, ...fields }) as HostView;

test.each([
  ["ops@[fe80::1]:2222", "ops", "fe80::1", 2222],
  ["fe80::1", "root", "fe80::1", 22],
  ["[::1", "root", "[::1", 22],
  ["host:70000", "root", "host", 22],
  [" @host : 23 ", "root", "host", 23],
  ["me@corp@bastion", "me@corp", "bastion", 22],
])("the quick address %j is read", (text, username, host, port) => {
  expect(parseQuickAddress(text)).toEqual({ username, host, port });
});

test("a quick address needs a host", () => {
  expect(["", "ops@", ":22"].map(parseQuickAddress)).toEqual([null, null, null]);
});

describe("the inventory", () => {
  const hosts = [
    host({ name: "web", group: "Prod", tags: [" gpu", "k8s"], lastConnectedAt: 5 }),
    host({ name: "nas", notes: "Rack B", tags: ["k8s", ""], lastConnectedAt: 9 }),
    host({ name: "db", group: "Prod", tags: ["backup"] }),
  ];

  test.each<[Partial<HostFilter>, string[]]>([
    [{}, ["Prod: web,db", "Default: nas"]],
    [{ search: " GPU " }, ["Prod: web"]],
    [{ search: "rack" }, ["Default: nas"]],
    [{ search: "null" }, []],
    [{ tag: "gpu" }, ["Prod: web"]],
    [{ recentOnly: true }, ["最近连接: nas,web"]],
    [{ recentOnly: true, search: "db" }, []],
  ])("filtered by %j shows %j", (filter, expected) => {
    const groups = visibleGroups(hosts, { search: "", tag: null, recentOnly: false, ...filter });
    expect(groups.map((group) => `${group.name}: ${group.hosts.map(({ name }) => name)}`)).toEqual(expected);
  });

  test("ranks tags by use, then by name", () => {
    expect(tagCounts(hosts).join(" ")).toBe("k8s,2 backup,1 gpu,1");
  });
});

describe("the editor", () => {
  const sent = (edits: Partial<HostForm>, saved: HostView | null = null) =>
    JSON.parse(JSON.stringify(inputOf({ ...formOf(saved), ...edits }, saved)));

  test("fills in what a new host leaves out", () => {
    const input = sent({ host: " web ", group: " ", username: "", tags: "prod，gpu, ,k8s" });
    expect(input).toMatchObject({
      name: "root@web",
      group: "Default",
      port: 22,
      username: "root",
      tags: ["prod", "gpu", "k8s"],
    });
    expect(Object.keys(input).filter((key) => /^(id|pass|private|serial|totp)/.test(key))).toEqual([]);
    const serial = sent({ protocol: "serial", host: "COM3", forwardAgent: true });
    expect(serial).toMatchObject({
      name: "COM3 @ 115200",
      port: 0,
      username: "",
      serialBaud: 115_200,
      forwardAgent: false,
    });
  });

  test("keeps stored secrets and removes what was emptied", () => {
    const saved = host({ id: "h", hasPassword: true, privateKeyPath: "/old", proxyUrl: "socks5://p", jumpHostId: "j" });
    const input = sent(
      { privateKeyPath: " ", proxyUrl: "", jumpHostId: "", totpSecret: "typed", clearTotp: true },
      saved,
    );
    expect(input).toMatchObject({ id: "h", privateKeyPath: "", proxyUrl: "", totpSecret: "__CLEAR__" });
    expect(["password", "jumpHostId"].filter((key) => key in input)).toEqual([]);
  });

  test("moves only a default port with the protocol", () => {
    const form = formOf(null);
    expect(protocolChange(form, "telnet").port).toBe(23);
    expect(protocolChange({ ...form, port: 2222 }, "telnet").port).toBe(2222);
    expect(protocolChange(form, "serial")).toMatchObject({ port: 0, username: "" });
    expect(protocolChange({ ...form, port: 0 }, "ssh").port).toBe(22);
  });
});

/** The trigger list in a form of its own, which hands out every list it shows. */
function TriggerEditor({ shown }: { shown: (triggers: HostForm["loginTriggers"]) => void }) {
  const [form, setForm] = useState(formOf(null));
  shown(form.loginTriggers);
  const bind = <Key extends keyof HostForm>(key: Key) => ({
    value: form[key],
    onChange: (value: HostForm[Key]) => setForm((current) => ({ ...current, [key]: value })),
  });
  return <LoginTriggers form={form} saved={null} change={() => {}} bind={bind} />;
}

test("a row of a list in the editor changes and removes its own item", async () => {
  let triggers: HostForm["loginTriggers"] = [];
  render(<TriggerEditor shown={(shown) => (triggers = shown)} />);
  for (const preset of ["+自动 sudo 输密", "+华为/H3C 关分页", "+Cisco enable 提权"])
    await userEvent.click(screen.getByRole("button", { name: preset }));
  await userEvent.click(screen.getAllByRole("button", { name: "删除触发器" })[1]);
  await userEvent.type(screen.getAllByLabelText("发送内容")[1], "!");
  expect(triggers.map(({ name, send }) => [name, send])).toEqual([
    ["自动 sudo 密码", "{{password}}"],
    ["Cisco Enable", "enable!"],
  ]);
});
