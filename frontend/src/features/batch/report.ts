import type { BatchHostResult } from "@/platform";
import { product } from "@/product";
import { saveWithToast } from "@/ui";

/** A run of backquotes that nothing in `text` can close. */
function fenceFor(text: string, least: number): string {
  const longest = (text.match(/`+/g) ?? []).reduce((most, run) => Math.max(most, run.length), 0);
  return "`".repeat(Math.max(least, longest + 1));
}

function inlineCode(text: string): string {
  const fence = fenceFor(text, 1);
  return text.includes("`") ? `${fence} ${text} ${fence}` : fence + text + fence;
}

function codeBlock(language: string, output: string): string[] {
  const fence = fenceFor(output, 3);
  return output.trim() ? [fence + language, output.trim(), fence] : [];
}

const markdownSection = (row: BatchHostResult) => [
  `## ${row.ok ? "✅" : "❌"} ${row.hostName} (${row.hostAddr}) [${row.group}]`,
  `- 退出码: ${row.exitCode ?? "-"} · 耗时: ${row.durationMs}ms${row.error ? ` · 错误: ${row.error}` : ""}`,
  ...codeBlock("text", row.stdout),
  ...codeBlock("stderr", row.stderr),
  "",
];

export function markdownReport(command: string, rows: BatchHostResult[]): string {
  const succeeded = rows.filter(({ ok }) => ok).length;
  return [
    `# ${product.name} 集群批量巡检报告`,
    "",
    `- 执行时间: ${new Date().toLocaleString()}`,
    `- 命令: ${inlineCode(command)}`,
    `- 总计: ${rows.length} 台 · 成功: ${succeeded} · 失败: ${rows.length - succeeded}`,
    "",
    ...rows.flatMap(markdownSection),
  ].join("\n");
}

/** The apostrophe keeps a spreadsheet from running what a host printed as a formula. */
const csvText = (text: string) => `"${/^\s*[=+\-@]|^[\t\r]/.test(text) ? "'" : ""}${text.replaceAll('"', '""')}"`;

const csvLine = (row: BatchHostResult) =>
  [
    ...[row.hostName, row.hostAddr, row.group].map(csvText),
    row.ok ? "OK" : "FAILED",
    row.exitCode ?? "",
    row.durationMs,
    ...[row.error ?? "", row.stdout.trim()].map(csvText),
  ].join(",");

export function csvReport(rows: BatchHostResult[]): string {
  return ["Host,Address,Group,Status,ExitCode,DurationMs,Error,Stdout", ...rows.map(csvLine)].join("\n");
}

export function saveReport(extension: "md" | "csv", text: string) {
  const stamp = new Date().toISOString().replace(/[:.]/g, "-").slice(0, 19);
  return saveWithToast(text, {
    fileName: `tessaron-batch-${stamp}.${extension}`,
    filters: [{ name: extension.toUpperCase(), extensions: [extension] }],
    success: "已导出巡检报告",
    failure: "导出失败",
  });
}
