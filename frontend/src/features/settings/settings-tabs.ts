import { Archive, Bot, Cloud, Highlighter, type LucideIcon, Palette, ShieldCheck } from "lucide-react";
import type { ComponentType } from "react";
import type { AppSettings } from "@/platform";
import type { SettingsTab } from "@/store";
import type { Tone } from "@/ui";
import { McpTab } from "../mcp/settings/mcp-tab";
import { BackupTab } from "./backup-tab";
import { GeneralTab } from "./general-tab";
import { HighlightTab } from "./highlight-tab";
import { SecurityTab } from "./security-tab";
import { SyncTab } from "./sync-tab";

export interface SettingsTabEntry {
  /** Also names the label in the text catalogue. */
  id: SettingsTab;
  icon: LucideIcon;
  /** Mounted when first shown, and kept until the dialog closes. */
  Page: ComponentType;
  /** The colour of a dot behind the label, while the tab's feature is switched on. */
  dot?: (settings: AppSettings) => Tone | false;
}

export const settingsTabs: SettingsTabEntry[] = [
  { id: "general", icon: Palette, Page: GeneralTab },
  { id: "highlight", icon: Highlighter, Page: HighlightTab },
  { id: "security", icon: ShieldCheck, Page: SecurityTab },
  { id: "backup", icon: Archive, Page: BackupTab },
  { id: "sync", icon: Cloud, Page: SyncTab, dot: ({ cloudSync }) => cloudSync.enabled && "accent" },
  { id: "mcp", icon: Bot, Page: McpTab, dot: ({ mcp }) => mcp.enabled && "success" },
];
