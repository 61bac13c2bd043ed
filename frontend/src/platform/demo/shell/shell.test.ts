import { stripVTControlCharacters as visible } from "node:util";
import { expect, test } from "vitest";
import { createRemoteFiles } from "../server/files";
import { executeCommand } from "./console";
import { LineEditor } from "./line-editor";
import { ServerShell } from "./server-shell";
import { switchConsole } from "./switch-console";

const newShell = () => new ServerShell(createRemoteFiles());

test.each([
  ["cd ../../../../etc/./nginx && pwd", "\x1b]7;file://demo-prod-01/etc/nginx\x07\r\n/etc/nginx"],
  ["cd 'nowhere' && pwd", "bash: cd: nowhere: No such file or directory (ERROR)\r\n/var/www/tessaron"],
  ["ls -a /etc", "\x1b[1;34mnginx/\x1b[0m"],
  ["ls /var/log/syslog", "ls: cannot access '/var/log/syslog': No such directory (ERROR)"],
  ["ll releases", "-rw-r--r-- 1 ops   ops    50541920 \x1b[0mv2.4.1.tar.gz\x1b[0m"],
  ["cat", "cat: missing file operand"],
  ["cat scripts", "cat: scripts: Is a directory"],
  ["cat '.env.production'", expect.stringMatching(/^APP_ENV=production\r\nPORT=8080\r\n/)],
  ["mkdir x && touch x/y && ls x", "y"],
  ["tar -czf 'a b.tar.gz' x", "tar: created archive /var/www/tessaron/a b.tar.gz -> SUCCESS"],
  ["echo a   b", "a b"],
  ["pwd && clear", "__CLEAR__"],
  ["constructor", "\x1b[32m[demo]\x1b[0m executed: constructor (OK)"],
])("the shell answers %j", (line, reply) => {
  expect(executeCommand(newShell(), line)).toEqual(reply);
});

test("the switch has commands of its own", () => {
  expect(executeCommand(switchConsole, "show interfaces brief")).toMatch(/WARN link down$/);
  expect(executeCommand(switchConsole, "pwd")).toBe("[telnet] executed: pwd -> OK");
});

test("the banner's box closes", () => {
  const box = visible(newShell().banner()).split("\r\n").slice(0, 4);
  expect(box.map((row) => row.length)).toEqual([54, 54, 54, 54]);
});

test.each([
  ["rubs out whole characters", "ab😀\x7f\x7f\r", ["a"]],
  ["drops the line on Ctrl+C and Ctrl+L", "a\x03b\fc\r", ["c"]],
  ["drops other keys without a trace", "a\t\x1b[D\x1bOP\x1b[1;5Cb\r", ["ab"]],
  ["keeps a repeated line once", "a\rb\rb\r\x1b[A\x1b[A\r", ["a", "b", "b", "a"]],
  ["stops at both ends of the history", "a\r\x1b[A\x1b[A\x1b[B\x1b[Bb\r", ["a", "b"]],
])("the line editor %s", (_, keys, commands) => {
  const printed = new LineEditor(switchConsole).type(keys);
  expect(Array.from(printed.matchAll(/executed: (.*) -> OK/g), ([, command]) => command)).toEqual(commands);
});
