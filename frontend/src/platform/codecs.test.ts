import { describe, expect, test } from "vitest";
import { base64ToBytes, bytesToBase64 } from "./base64";
import { decodeTextWithBom, parseXshellSession } from "./xshell";

test("base64 carries megabytes of any bytes", () => {
  const bytes = Uint8Array.from({ length: 3_000_001 }, (_, index) => index * 7);
  const text = bytesToBase64(bytes);
  expect(text === Buffer.from(bytes).toString("base64")).toBe(true);
  expect(Buffer.compare(base64ToBytes(text), bytes)).toBe(0);
});

describe("Xshell session files", () => {
  test("are read in UTF-16 with sections in any case", () => {
    const file =
      "\ufeff[connection]\r\nHost = 10.0.0.1\r\nPort=2222\r\n;Host=no\r\n[CONNECTION:AUTHENTICATION]\r\nUserName=ops\r\nMethod=Public Key\r\n[SessionInfo]\r\nDescription=机房 a=b";
    for (const bytes of [Buffer.from(file, "utf16le"), Buffer.from(file, "utf16le").swap16(), Buffer.from(file)]) {
      const host = parseXshellSession(decodeTextWithBom(bytes), "dir\\web.XSH");
      expect(host).toMatchObject({
        name: "web",
        host: "10.0.0.1",
        port: 2222,
        username: "ops",
        authType: "private_key",
        notes: "机房 a=b",
      });
    }
  });

  test("need a host and nothing else", () => {
    expect(parseXshellSession("[CONNECTION]\nhost=lower", "a.xsh")).toBeNull();
    expect(parseXshellSession("[CONNECTION]\nHost=sw\nProtocol=telnet\nPort=0", ".xsh")).toMatchObject({
      name: "sw",
      protocol: "telnet",
      port: 23,
      username: "root",
    });
  });
});
