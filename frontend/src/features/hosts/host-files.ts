/** Host lists to and from files that the user picks. Each action reports its own outcome. */
import { todayStamp } from "@/lib/format";
import { backend, type HostImportFormat, isNativeRuntime, xshFileFilter } from "@/platform";
import { appStore } from "@/store";
import { attempt, pickFiles, saveWithToast } from "@/ui";

const store = appStore.getState;

const formatsByEnding: [string, HostImportFormat][] = [
  [".mxtsessions", "mobaxterm"],
  [".csv", "csv"],
  [".json", "finalshell"],
];

export function importXshFiles() {
  return attempt(".xsh 导入失败", async () => {
    if (isNativeRuntime()) await store().importXshellSessions((await backend.pickXshFiles()) ?? []);
    else await store().importXshellFilesBrowser(await pickFiles(".xsh", true));
  });
}

export function importForeignHostsFile() {
  return attempt("导入失败", async () => {
    const [file] = await pickFiles(".mxtsessions,.csv,.json,.txt");
    if (!file) return;
    const format = formatsByEnding.find(([ending]) => file.name.toLowerCase().endsWith(ending))?.[1] ?? "auto";
    await store().importCompetitorHosts(format, await file.text());
  });
}

export function importHostsJsonFile() {
  return attempt("导入主机 JSON 失败", async () => {
    const [file] = await pickFiles(".json,application/json");
    if (file) await store().importHostsJson(await file.text(), true);
  });
}

export function exportHostsJsonFile() {
  return saveWithToast(backend.exportHostsJson(false), {
    fileName: `tessaron-hosts-${todayStamp()}.json`,
    filters: [{ name: "JSON", extensions: ["json"] }],
    success: "已导出主机配置",
    failure: "导出主机失败",
  });
}

/** Saves one host as a session file, suggesting the name `stem`.xsh. */
export function exportXshFile(hostId: string, stem: string, success: string) {
  return saveWithToast(backend.exportXshellXsh(hostId), {
    fileName: `${stem}.xsh`,
    filters: [xshFileFilter],
    success,
    failure: "导出 .xsh 失败",
  });
}
