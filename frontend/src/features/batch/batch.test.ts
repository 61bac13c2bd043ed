import { expect, test } from "vitest";
import type { BatchHostResult } from "@/platform";
import { commandTemplates, needsConfirmation } from "./commands";
import { csvReport, markdownReport } from "./report";

const row: BatchHostResult = {
  batchId: "b",
  hostId: "h",
  hostName: 'the "web"',
  hostAddr: "web:22",
  group: "@prod",
  ok: false,
  exitCode: null,
  stdout: "\n=HYPERLINK(1)\n",
  stderr: "",
  durationMs: 7,
  reusedSession: false,
  error: "timed out after 5s",
};

test("destructive commands need a second click, the templates do not", () => {
  const dangerous = [
    "sudo REBOOT",
    "dd if=/dev/zero of=/dev/sda",
    "chmod -R 777 /",
    "rm -rfv /x",
    "rm -fr /",
    "iptables -F",
  ];
  const harmless = ["rm notes.txt", "echo halting", ...commandTemplates.map(({ command }) => command)];
  expect([...dangerous, ...harmless].filter(needsConfirmation)).toEqual(dangerous);
});

test("no CSV cell can run as a formula or leave its quotes", () => {
  expect(csvReport([row]).split("\n")[1]).toBe(
    `"the ""web""","web:22","'@prod",FAILED,,7,"timed out after 5s","'=HYPERLINK(1)"`,
  );
});

test("no output can leave its Markdown block", () => {
  const lines = markdownReport("echo `id`", [{ ...row, stdout: "a\n```\nb\n", stderr: "oops\n" }]).split("\n");
  expect(lines.slice(3).join("\n")).toBe(
    [
      "- 命令: `` echo `id` ``\n- 总计: 1 台 · 成功: 0 · 失败: 1\n",
      '## ❌ the "web" (web:22) [@prod]\n- 退出码: - · 耗时: 7ms · 错误: timed out after 5s',
      "````text\na\n```\nb\n````\n```stderr\noops\n```\n",
    ].join("\n"),
  );
});
