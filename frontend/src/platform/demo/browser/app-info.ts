import { lastPathSegment } from "@/lib/paths";
import { product } from "@/product";
import type { DemoCommands } from "../../demo-seam";

function offerDownload(fileName: string, content: string) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([content], { type: "text/plain;charset=utf-8" }));
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser starts reading the address only after the click has returned.
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

export const appInfoCommands: DemoCommands = {
  get_data_dir: () => "<exe_dir>/config (Browser LocalStorage Sandbox)",

  get_app_meta: () => ({
    version: product.version,
    identifier: product.identifier,
    os: "browser",
    arch: "web",
    portable: false,
    dataDir: "Browser localStorage (Demo Preview)",
    logsDir: "Browser Console",
    vaultProtectionMode: "",
  }),

  export_diagnostics_report: () =>
    [
      "=".repeat(70),
      "Tessaron 浏览器预览模式诊断报告 / Browser Preview Diagnostics Report",
      "=".repeat(70),
      `Generated (UTC): ${new Date().toISOString()}`,
      `App Version:     ${product.version}`,
      `User-Agent:      ${navigator.userAgent || "unknown"}`,
      "Note: Desktop/HarmonyOS native builds include rolling logs and crash reports.",
    ].join("\n"),

  save_text_to_path({ path, content }) {
    const fileName = lastPathSegment(path) || "export.txt";
    offerDownload(fileName, content);
    return fileName;
  },
};
