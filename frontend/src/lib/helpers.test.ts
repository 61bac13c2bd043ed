import { expect, test } from "vitest";
import { formatBytes, formatSpeed, formatUnixTime, formatUptime } from "./format";
import { joinRemotePath, parentPathAny, readablePath } from "./paths";
import { modeToPermissionString } from "./permissions";
import { isFontFamilyList, safeColor, safeFontFamily } from "./style-values";
import { expandTemplate, extractTemplateVariables } from "./template";
import { translateText } from "./texts";
import { nextThemes, terminalPalette, terminalThemes } from "./themes";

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

test("a byte that is not UTF-8 shows as its value, and a real character as itself", () => {
  expect(readablePath("/srv/caf\udce9/x\udcff\ufffd \ud83d\udce9")).toBe("/srv/caf\\xE9/x\\xFF\ufffd \ud83d\udce9");
});

test("a name that draws otherwise than it reads shows its hidden characters", () => {
  expect(readablePath("invoice\u202egpj.sh")).toBe("invoice\\u{202E}gpj.sh");
  expect(readablePath("a\u200bb\ufeff\u{e0041}")).toBe("a\\u{200B}b\\u{FEFF}\\u{E0041}");
  expect(readablePath("报告 2026.txt")).toBe("报告 2026.txt");
  const alike = ["a b", "a\nb", "a\tb", "  a b", "a b "];
  expect(alike.map(readablePath)).toEqual([
    "a b",
    "a\\u{000A}b",
    "a\\u{0009}b",
    "\\u{0020}\\u{0020}a b",
    "a b\\u{0020}",
  ]);
  // Spaces that are not the ordinary one, which a shell reads as part of a word; a run is counted, not repeated.
  expect(readablePath(`a\u00a0b\u3000c${"\u2007".repeat(150)}d  e`)).toBe("a\\u{00A0}b\\u{3000}c\\u{2007}×150d  e");
});

test("a font list is taken only as a font list, and a colour only as a colour", () => {
  for (const fonts of ['"JetBrains Mono", Consolas, monospace', "'Sarasa Mono SC', 等距更纱黑体 SC, ui-monospace"]) {
    expect(isFontFamilyList(fonts), fonts).toBe(true);
  }
  const hostile = [
    'monospace} [role=dialog] pre{font-size:0!important} p::after{content:"ls -la /var/log"}',
    "x;color:red",
    '"a" b',
    "'unclosed, monospace",
    "mono\\}",
    "1980s",
    "",
    " , monospace",
    "a".repeat(513),
  ];
  for (const text of hostile) expect(safeFontFamily(text), text).toBe(safeFontFamily(undefined));
  expect([safeColor("#0f0a"), safeColor("red;x:y"), safeColor("#12345"), safeColor(undefined)]).toEqual([
    "#0f0a",
    "#38BDF8",
    "#38BDF8",
    undefined,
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

test("lib imports nothing of the program but itself", () => {
  const sources = import.meta.glob<string>(["./*.ts", "!./*.test.ts"], {
    query: "?raw",
    import: "default",
    eager: true,
  });
  const outside = Object.entries(sources).flatMap(([file, source]) =>
    [...source.matchAll(/^(?:import|export)\b[^;]*?\bfrom\s+"([^"]+)"/gms)]
      .map((match) => match[1])
      .filter((path) => path.startsWith("@/") || path.startsWith("../"))
      .map((path) => `${file}: ${path}`),
  );
  expect(Object.keys(sources).length).toBeGreaterThan(10);
  expect(outside).toEqual([]);
});
