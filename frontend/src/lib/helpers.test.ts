import { describe, expect, test } from "vitest";
import { base64ToBytes, bytesToBase64 } from "./base64";
import { formatBytes, formatSpeed, formatUnixTime, formatUptime } from "./format";
import { joinRemotePath, parentPathAny } from "./paths";
import { modeToPermissionString } from "./permissions";
import { expandTemplate, extractTemplateVariables } from "./template";
import { translateText } from "./texts";
import { nextThemes, terminalPalette, terminalThemes } from "./themes";
import { decodeTextWithBom, parseXshellSession } from "./xshell";

test("sizes, speeds and times", () => {
  const sizes = [0, -5, Number.NaN, 0.5, 1023, 1024, 1_048_575, 1024 ** 3, 3 * 1024 ** 5];
  expect(sizes.map((size) => formatBytes(size))).toEqual([
    "0 B",
    "0 B",
    "0 B",
    "1 B",
    "1023 B",
    "1.0 KB",
    "1024.0 KB",
    "1.0 GB",
    "3072.0 TB",
  ]);
  expect([12_800_000, 0].map(formatSpeed)).toEqual(["12.2 MB/s", "0 B/s"]);
  expect([1_668_120, 3600, 59, -1, undefined].map(formatUptime)).toEqual(["19d 7h", "1h 0m", "0m", "0m", "0m"]);
  expect([new Date(2026, 0, 2, 3, 4).getTime() / 1000, 0].map(formatUnixTime)).toEqual(["01-02 03:04", "-"]);
});

test.each([
  ["C:\\Users\\ops\\Downloads", "C:\\Users\\ops"],
  ["C:\\Users", "C:\\"],
  ["D:/data/logs/", "D:/data"],
  ["d:/", "d:\\"],
  ["C:Users", "C:\\"],
  [" /home/ops/ ", "/home"],
  ["/var", "/"],
  ["~/Downloads", "~"],
  ["~", "/"],
  ["", ""],
])("the parent of %j is %j", (path, parent) => expect(parentPathAny(path)).toBe(parent));

test("remote paths are joined by one slash", () => {
  expect([joinRemotePath("", "x"), joinRemotePath("/", "/x"), joinRemotePath("/var/", "//log")]).toEqual([
    "/x",
    "/x",
    "/var/log",
  ]);
});

test("modes become permission strings", () => {
  expect(["4755", "0600", "7", "", "9x1"].map(modeToPermissionString)).toEqual([
    "rwxr-xr-x",
    "rw-------",
    "------rwx",
    "---------",
    "--------x",
  ]);
});

test("template variables are listed once and filled literally", () => {
  expect(extractTemplateVariables("{{a:b:c}} {{a:2}} {{b}} {{ c }}")).toEqual([
    { key: "a", defaultValue: "b:c" },
    { key: "b", defaultValue: "" },
  ]);
  expect(expandTemplate("{{a:x}}-{{a:y}}", { a: "" })).toBe("x-y");
  expect(expandTemplate("{{{a}}} {{constructor}}", { a: "$&" })).toBe("{$&} ");
});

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

test.each([
  ["light", "nord-light", "obsidian", "orvane-obsidian"],
  ["obsidian", "nord-light", "amber", "orvane-obsidian"],
  ["amber", "orvane-obsidian", "light", "nord-light"],
  ["light", "dracula", "obsidian", "dracula"],
  ["unknown", "dracula", "light", "dracula"],
])("after %s with %s come %s and %s", (theme, terminalTheme, nextTheme, nextTerminal) => {
  expect(nextThemes({ theme, terminalTheme })).toEqual({ theme: nextTheme, terminalTheme: nextTerminal });
});

test("unknown palettes and languages fall back", () => {
  expect(terminalPalette("constructor")).toBe(terminalThemes["orvane-obsidian"].theme);
  expect(["EN-gb", "fr-FR", undefined].map((locale) => translateText("nav.settings", locale))).toEqual([
    "Settings",
    "全局设置",
    "全局设置",
  ]);
});
