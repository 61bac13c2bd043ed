import { expect, test } from "vitest";
import { blankSnippet } from "../snippets/snippet-model";
import { asSingleLine, splitLines } from "../terminal/paste";
import { findCompletions } from "./completion";
import { isDangerousCommand } from "./dangerous-command";

test("dangerous commands are told from their harmless neighbours", () => {
  const dangerous = ["rm -rf /x", "rm -fr /x", "sudo rm -Rfv x", "rm -f -r x", "rm --force --recursive x"];
  dangerous.push("ls\nsudo reboot", "mkfs.ext4 /dev/sda", "dd if=/dev/zero", "chmod -R 777 /", ":(){ :|:& };:");
  expect(dangerous.filter((command) => !isDangerousCommand(command))).toEqual([]);
  expect(["rebooting", "rm -f dir", "rm -r old", "rmdir -p a", "chmod 777 x"].filter(isDangerousCommand)).toEqual([]);
});

test("completions come from history, snippets and built-ins, each command once", () => {
  const snippets = ["docker ps", "docker top"].map((command) => ({ ...blankSnippet, command }));
  const found = findCompletions("docker ", ["docker", "docker ps"], snippets);
  expect(found.map(({ source, cmd }) => `${source} ${cmd}`)).toEqual([
    "历史 docker ps",
    "片段 docker top",
    "常用 docker ps -a",
    "常用 docker stats --no-stream",
  ]);
  const many = Array.from({ length: 9 }, (_, index) => `e${index}`);
  const sources = findCompletions(
    "e",
    many,
    many.map((command) => ({ ...blankSnippet, command })),
  ).map((row) => row.source[0]);
  expect(sources.join("")).toBe("历历历历片片片常常");
  expect(findCompletions("e\ne", many, [])).toEqual([]);
});

test.each([
  ["ls\n", 2, "ls"],
  ["a\rb", 2, "a b"],
  ["a\r\n\r\nb", 3, "a  b"],
  ["a\n\nb", 3, "a b"],
])("pasting %j", (text, lineCount, singleLine) => {
  expect([splitLines(text).length, asSingleLine(text)]).toEqual([lineCount, singleLine]);
});
