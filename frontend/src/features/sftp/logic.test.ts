import { expect, test } from "vitest";
import { isTypeable } from "@/lib/shell";
import type { SftpEntry } from "@/platform";
import { lineDiff } from "./editor/line-diff";
import { applyEdit } from "./editor/line-ends";
import { toggleModeBit } from "./mode-text";
import { packCommand, parseChecksums } from "./shell-commands";
import { treeRows } from "./side-panel/tree-rows";
import { differences, sortEntries, withVisit } from "./workspace/listing";
import { joinPath, parentPath, pathSegments } from "./workspace/paths";

/** A path that ends in "/" is a folder. */
function entry(text: string, fields: Partial<SftpEntry> = {}): SftpEntry {
  const path = text.replace(/\/$/, "");
  return { name: path.split("/").at(-1), path, isDir: path !== text, size: 0, modifiedTs: 0, ...fields } as SftpEntry;
}

test("a diff keeps common lines and numbers both sides", () => {
  const { lines, added, removed } = lineDiff("a\r\nb\r\nc\r\nd", "a\nc\nx\nd");
  expect(lines.map((line) => `${line.kind} ${line.oldNumber ?? "-"} ${line.newNumber ?? "-"} ${line.text}`)).toEqual([
    "equal 1 1 a",
    "remove 2 - b",
    "equal 3 2 c",
    "add - 3 x",
    "equal 4 4 d",
  ]);
  expect([added, removed]).toEqual([1, 1]);
});

test("only a large changed stretch is simplified", () => {
  const text = (word: string, length: number) => Array.from({ length }, (_, i) => `${word}${i}`).join("\n");
  expect(lineDiff(text("a", 3000), text("a", 3000).replace("a1500", "b"))).toMatchObject({
    added: 1,
    truncated: false,
  });
  expect(lineDiff(text("a", 1300), text("b", 1300))).toMatchObject({ added: 1300, removed: 1300, truncated: true });
});

test.each([
  ["a\r\nb\r\n", "a\nbc\n", "a\r\nbc\r\n"],
  ["a\r\nb\r\n", "a\nx\nb\n", "a\r\nx\r\nb\r\n"],
  ["a\r\nb\r\n", "ab\n", "ab\r\n"],
  ["a\nb\r\nc\rd", "a!\nb\nc\nd", "a!\nb\r\nc\rd"],
])("an edit of %j leaves its line ends alone", (text, shown, expected) => {
  expect(applyEdit(text, shown)).toBe(expected);
});

test.each([
  ["644", 0o100, "744"],
  ["4755", 0o4, "4751"],
  ["0755", 0o1, "0754"],
  ["", 0o4, "004"],
])("toggling a bit of mode %j", (text, bit, expected) => expect(toggleModeBit(text, bit)).toBe(expected));

test("names stay names on a command line", () => {
  expect(packCommand(entry("/srv/-it's"))).toBe(`tar -czf '/srv/-it'\\''s.tar.gz' -C '/srv' './-it'\\''s'`);
  expect(["a\x03b", "a\rb", "a\x7f", "a\x9b", "中 $a"].map(isTypeable)).toEqual([false, false, false, false, true]);
  expect(parseChecksums(`SHA256:\nMD5:\\${"a".repeat(32)}  x\\\\y`)).toEqual({ md5: "a".repeat(32) });
});

test("the tree filters through open folders and survives a link back to its top", () => {
  const top = [entry("/r/etc/"), entry("/r/loop/"), entry("/r/shut/"), entry("/r/.conf")];
  const listings: Record<string, SftpEntry[]> = { "/r": top, "/r/loop": top, "/r/etc": [entry("/r/etc/a.conf")] };
  const view = { listingOf: (path: string) => listings[path], showHidden: false, filter: "conf" };
  expect(treeRows("/r", { ...view, expanded: new Set(["/r/etc", "/r/loop"]) }).map((row) => row.key)).toEqual([
    "/etc",
    "/etc/a.conf",
    "/loop",
    "/loop/etc",
    "/loop/etc/a.conf",
  ]);
});

test("a backslash separates only Windows paths", () => {
  expect(joinPath("C:\\", "a")).toBe("C:\\a");
  expect(joinPath("/srv/a\\b", "c")).toBe("/srv/a\\b/c");
  expect(["C:\\a", "/srv/a\\b", "\\\\nas\\share\\a", "/x/ "].map(parentPath)).toEqual([
    "C:\\",
    "/srv",
    "\\\\nas\\share\\",
    "/x",
  ]);
  expect(pathSegments("C:\\a\\b").map(({ path }) => path)).toEqual(["C:\\", "C:\\a", "C:\\a\\b"]);
  expect(pathSegments("/a\\b/c").map(({ label }) => label)).toEqual(["/", "a\\b", "c"]);
});

test("comparing allows two seconds of slack, and sorting keeps folders first", () => {
  const local = [
    entry("/new", { modifiedTs: 3 }),
    entry("/same", { modifiedTs: 2 }),
    entry("/big", { size: 9 }),
    entry("/only/"),
  ];
  expect([...differences(local, [entry("/new"), entry("/same"), entry("/big")])]).toEqual([
    ["/new", "newer"],
    ["/big", "diff-size"],
    ["/only", "unique"],
  ]);
  expect(sortEntries(local, { key: "size", descending: true }).map(({ name }) => name)).toEqual([
    "only",
    "big",
    "new",
    "same",
  ]);
});

test("a visit drops the history ahead", () => {
  expect(withVisit({ paths: ["a", "b", "c"], position: 1 }, "d")).toEqual({ paths: ["a", "b", "d"], position: 2 });
});
