import { toast } from "sonner";
import { serialQueue } from "@/lib/serial-queue";
import { applyUiTheme, nextThemes } from "@/lib/themes";
import {
  type AppSettings,
  backend,
  defaultHighlightRules,
  defaultMcpSettings,
  defaultUiSettings,
  type McpSettings,
} from "@/platform";
import { reportAs } from "@/ui/feedback";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";

export type SettingsPatch = Partial<Omit<AppSettings, "mcp">> & { mcp?: Partial<McpSettings> };
/** The function form is given the settings as all earlier changes have left them. */
export type SettingsChange = SettingsPatch | ((settings: AppSettings) => SettingsPatch);

type SettingsSwitch = "composeBarOpen" | "quickCommandBarOpen" | "highlightEnabled";

const maxBookmarksPerKey = 20;

export interface SettingsSlice {
  settings: AppSettings;
  /** False while `settings` holds mere defaults, which must never be saved over the stored ones. */
  settingsLoaded: boolean;
  loadSettings(): Promise<void>;
  refreshSettingsFromBackend(): Promise<void>;
  /** Rejects when the save fails. Overlapping calls take effect one after another. */
  updateSettings(change: SettingsChange): Promise<void>;
  /** `updateSettings` for callers that do not wait: a failure is shown in a toast. */
  changeSettings(change: SettingsChange): Promise<void>;
  toggleSetting(key: SettingsSwitch): Promise<void>;
  cycleUiTheme(): Promise<void>;
  toggleSftpBookmark(key: string, path: string): Promise<void>;
  /** Runs a command that answers with the stored settings, and takes them over. */
  adoptSettings(command: () => Promise<AppSettings>): Promise<void>;
  saveAiApiKey(...args: Parameters<typeof backend.setAiApiKey>): Promise<void>;
  saveCloudSyncSecrets(...args: Parameters<typeof backend.setCloudSyncSecrets>): Promise<void>;
}

function overDefaults(loaded: AppSettings): AppSettings {
  return {
    ...defaultUiSettings,
    ...loaded,
    mcp: { ...defaultMcpSettings, ...loaded.mcp },
    highlightRules: loaded.highlightRules?.length ? loaded.highlightRules : defaultHighlightRules,
  };
}

export const settingsSlice: Slice<SettingsSlice> = (set, get) => {
  // Settings travel as one whole object, so reads and writes that overlapped would undo each other.
  const inTurn = serialQueue();

  async function load() {
    const settings = overDefaults(await backend.getSettings());
    backend.setWindowTheme(applyUiTheme(settings.theme || "light"));
    set({ settings, settingsLoaded: true });
  }

  async function save(change: SettingsChange) {
    if (!get().settingsLoaded) await load();
    const current = get().settings;
    const patch = typeof change === "function" ? change(current) : change;
    const next = { ...current, ...patch, mcp: { ...current.mcp, ...patch.mcp } };
    backend.setWindowTheme(applyUiTheme(next.theme));
    set({ settings: await backend.saveSettings(next) });
    return patch;
  }

  return {
    settings: defaultUiSettings,
    settingsLoaded: false,

    loadSettings: () => inTurn(load),
    refreshSettingsFromBackend: () => inTurn(load).then(get().refreshMcpState, keepOldValues),

    async updateSettings(change) {
      const patch = await inTurn(() => save(change));
      if (patch.mcp) await get().refreshMcpState();
    },

    changeSettings: (change) => get().updateSettings(change).catch(reportAs("保存设置失败")),
    toggleSetting: (key) => get().changeSettings((settings) => ({ [key]: !settings[key] })),
    cycleUiTheme: () => get().changeSettings(nextThemes),

    async toggleSftpBookmark(key, rawPath) {
      const path = rawPath.trim();
      if (!path) return;
      await get().updateSettings(({ sftpBookmarks }) => {
        const paths = sftpBookmarks[key] ?? [];
        const toggled = paths.includes(path) ? paths.filter((other) => other !== path) : [path, ...paths];
        return { sftpBookmarks: { ...sftpBookmarks, [key]: toggled.slice(0, maxBookmarksPerKey) } };
      });
      if (get().settings.sftpBookmarks[key]?.includes(path)) toast.success(`已收藏目录书签: ${path}`);
      else toast.info(`已移除目录书签: ${path}`);
    },

    adoptSettings: (command) =>
      inTurn(async () => {
        const stored = await command();
        set(({ settings }) => ({
          settings: { ...settings, ...stored, mcp: { ...defaultMcpSettings, ...stored.mcp } },
        }));
      }),

    saveAiApiKey: (...args) => get().adoptSettings(() => backend.setAiApiKey(...args)),
    saveCloudSyncSecrets: (...args) => get().adoptSettings(() => backend.setCloudSyncSecrets(...args)),
  };
};
