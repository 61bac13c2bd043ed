import { expect, test } from "vitest";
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
