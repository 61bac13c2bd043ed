import { toast } from "sonner";
import { revealHidden } from "@/lib/hidden-characters";
import { backend, type ConfigBundleImportResult, type HostView } from "@/platform";
import { toastError } from "@/ui/feedback";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";

type Backend = typeof backend;

/** Imports and exports. Those that resolve with nothing report their own failure; the others reject. */
export interface ExchangeSlice
  extends Pick<
    Backend,
    "exportHostsJson" | "exportSnippetsJson" | "exportSshConfig" | "exportXshellXsh" | "exportConfigBundle"
  > {
  importSshConfig(): Promise<void>;
  importXshellSessions(paths: string[]): Promise<void>;
  importXshellFilesBrowser(files: File[]): Promise<void>;
  importCompetitorHosts(...args: Parameters<Backend["importCompetitorHosts"]>): Promise<void>;
  /** Resolves with the number of hosts afterwards. */
  importHostsJson(json: string, merge?: boolean): Promise<number>;
  /** Resolves with the number of snippets afterwards. */
  importSnippetsJson(json: string, merge?: boolean): Promise<number>;
  importConfigBundle(...args: Parameters<Backend["importConfigBundle"]>): Promise<ConfigBundleImportResult>;
}

function listImportText(what: string, unit: string, merge: boolean, before: number, after: number): string {
  if (!merge) return `已导入替换${what} (共 ${after} ${unit})`;
  const added = after > before ? `，新增 ${after - before} ${unit}` : "";
  return `已导入并合并${what} (当前共 ${after} ${unit}${added})`;
}

/** The tag that the back end puts on a host whose file said more than it could take over. */
const incompleteTag = "incomplete";

const isIncomplete = (host: HostView) => host.tags.includes(incompleteTag);

/** Warns by name of the hosts that an import left incomplete and that were not so before it. */
function warnOfNewlyIncomplete(before: HostView[], after: HostView[]) {
  const known = new Set(before.filter(isIncomplete).map((host) => host.id));
  const incomplete = after.filter((host) => isIncomplete(host) && !known.has(host.id));
  if (incomplete.length === 0) return;
  const names = incomplete.map((host) => revealHidden(host.name)).join("、");
  toast.warning(`其中 ${incomplete.length} 台主机导入不完整 (未能沿用的内容见备注): ${names}`, { duration: 15_000 });
}

const xshellImportText = (count: number) => (count ? `成功导入 ${count} 个 .xsh 会话` : "未解析到有效的 .xsh 会话");

export const exchangeSlice: Slice<ExchangeSlice> = (set, get) => {
  async function importHosts(imported: Promise<HostView[]>, describe: (count: number) => string, failure = "导入失败") {
    try {
      const hosts = await imported;
      await get().refreshHostsFromBackend();
      // A way there that could not be taken over leaves the host connecting differently: say which, by name.
      const incomplete = hosts.filter(isIncomplete);
      if (incomplete.length === 0) return void toast.success(describe(hosts.length));
      const names = incomplete.map((host) => revealHidden(host.name)).join("、");
      toast.warning(
        `${describe(hosts.length)}；其中 ${incomplete.length} 台导入不完整 (未能沿用的内容见备注): ${names}`,
        {
          duration: 15_000,
        },
      );
    } catch (error) {
      toastError(failure, error);
    }
  }

  return {
    exportHostsJson: (...args) => backend.exportHostsJson(...args),
    exportSnippetsJson: () => backend.exportSnippetsJson(),
    exportSshConfig: (...args) => backend.exportSshConfig(...args),
    exportXshellXsh: (...args) => backend.exportXshellXsh(...args),
    exportConfigBundle: (...args) => backend.exportConfigBundle(...args),

    importSshConfig: () =>
      importHosts(backend.importSshConfig(), (count) =>
        count ? `成功导入 ${count} 个 SSH 主机` : "未在 ~/.ssh/config 中发现新主机",
      ),

    async importXshellSessions(paths) {
      if (paths.length) await importHosts(backend.importXshellSessions(paths), xshellImportText, ".xsh 导入失败");
    },

    async importXshellFilesBrowser(files) {
      if (files.length) await importHosts(backend.importXshellFilesBrowser(files), xshellImportText, ".xsh 导入失败");
    },

    importCompetitorHosts: (...args) =>
      importHosts(backend.importCompetitorHosts(...args), (count) => `成功导入 ${count} 台主机`),

    async importHostsJson(json, merge = true) {
      const before = get().hosts;
      const hosts = await backend.importHostsJson(json, merge);
      set({ hosts });
      toast.success(listImportText("主机配置", "台", merge, before.length, hosts.length));
      warnOfNewlyIncomplete(before, hosts);
      return hosts.length;
    },

    async importSnippetsJson(json, merge = true) {
      const before = get().snippets.length;
      const snippets = await backend.importSnippetsJson(json, merge);
      set({ snippets });
      toast.success(listImportText("命令片段", "条", merge, before, snippets.length));
      return snippets.length;
    },

    async importConfigBundle(...args) {
      const before = get().hosts;
      const result = await backend.importConfigBundle(...args);
      const { loadHosts, loadSnippets, loadSettings, loadKnownHosts, refreshMcpState } = get();
      await Promise.all([loadHosts(), loadSnippets(), loadSettings(), loadKnownHosts().catch(keepOldValues)]);
      await refreshMcpState();
      warnOfNewlyIncomplete(before, get().hosts);
      return result;
    },
  };
};
