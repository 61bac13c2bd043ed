import { expect, test } from "vitest";
import { listenerReach } from "@/lib/tunnel-reach";
import { formProblem, initialForm, type TunnelForm, toRequest, withKind } from "./tunnel-form";

test.each<[Partial<TunnelForm>, string | null]>([
  [{ localPort: "0" }, "本地端口"],
  [{ localPort: "70000" }, "本地端口"],
  [{ localPort: "80.5" }, "本地端口"],
  [{ remotePort: "0" }, "远程端口"],
  [{ kind: "remote", remotePort: "-1" }, "远程监听端口"],
  [{ kind: "remote", remotePort: "" }, null],
  [{ kind: "dynamic", remotePort: "abc" }, null],
])("the ports %j are judged by the kind", (fields, subject) => {
  expect(formProblem({ ...initialForm, ...fields })?.split("必须")[0] ?? null).toBe(subject);
});

test("only an untouched local port follows the kind", () => {
  const dynamic = withKind(initialForm, "dynamic");
  expect([dynamic.localPort, withKind(dynamic, "remote").localPort]).toEqual(["1080", "13306"]);
  expect(withKind({ ...initialForm, localPort: "9000" }, "dynamic").localPort).toBe("9000");
});

test("a request has no blank fields, and a SOCKS5 one no target", () => {
  const form = { ...initialForm, name: " ", localHost: " ", remoteHost: " db " };
  expect(toRequest(form, "s")).toMatchObject({ name: undefined, localHost: "127.0.0.1", remoteHost: "db" });
  expect(toRequest({ ...form, kind: "dynamic" }, "s")).toMatchObject({ remoteHost: "", remotePort: 0 });
});

test.each<[Partial<TunnelForm>, string[]]>([
  [{}, ["本机上的其他账户也能连接"]],
  [{ localHost: " [::1] " }, ["本机上的其他账户也能连接"]],
  [{ localHost: "127.0.0.2" }, ["本机上的其他账户也能连接"]],
  [{ localHost: "0.0.0.0" }, ["本机", "能访问该地址的任何设备"]],
  [{ localHost: "127.0.0.1.example.com" }, ["能访问该地址的任何设备"]],
  [{ kind: "dynamic" }, ["本机上的其他账户也能经此 SOCKS5 代理"]],
  [{ kind: "remote", localHost: "0.0.0.0" }, ["服务器上的其他账户也能连接"]],
  [{ kind: "remote", remoteHost: "::" }, ["服务器", "能访问该地址的任何设备"]],
])("the form says who else may use the listener of %j", (fields, said) => {
  const text = listenerReach({ ...initialForm, ...fields });
  for (const part of said) expect(text).toContain(part);
  expect(text.includes("能访问该地址")).toBe(said.some((part) => part.includes("能访问该地址")));
});
