import { useMemo } from "react";
import { createStore, useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import { resolveLocale, type TextKey, translateText } from "@/lib/texts";
import { closingSlice } from "./slices/closing";
import { dialogsSlice } from "./slices/dialogs";
import { exchangeSlice } from "./slices/exchange";
import { hostsSlice } from "./slices/hosts";
import { mcpSlice } from "./slices/mcp";
import { panelsSlice } from "./slices/panels";
import { promptsSlice } from "./slices/prompts";
import { reconnectSlice } from "./slices/reconnect";
import { sendingSlice } from "./slices/sending";
import { sessionsSlice } from "./slices/sessions";
import { settingsSlice } from "./slices/settings";
import { sftpViewsSlice } from "./slices/sftp-views";
import { snippetsSlice } from "./slices/snippets";
import { startupSlice } from "./slices/startup";
import { tabsSlice } from "./slices/tabs";
import { telemetrySlice } from "./slices/telemetry";
import { transfersSlice } from "./slices/transfers";
import { tunnelsSlice } from "./slices/tunnels";
import { workspacesSlice } from "./slices/workspaces";
import type { AppState } from "./state";

export { providePaneIo } from "./pane-io";
export * from "./pane-tree";
export type { ChmodRequest, EditorRequest, MultilinePasteRequest, SettingsTab } from "./slices/dialogs";
export type { AiDraft, SidebarView } from "./slices/panels";
export type { SendScope } from "./slices/sending";
export type { SftpLogEntry } from "./slices/sftp-views";
export type { AppState } from "./state";
export * from "./tab-model";
export { makeUiId } from "./ui-id";

/** The page's one store. Code outside rendering reads it, and calls its actions, through `getState()`. */
export const appStore = createStore<AppState>()((...store) => ({
  ...startupSlice(...store),
  ...settingsSlice(...store),
  ...hostsSlice(...store),
  ...snippetsSlice(...store),
  ...exchangeSlice(...store),
  ...workspacesSlice(...store),
  ...sessionsSlice(...store),
  ...reconnectSlice(...store),
  ...tabsSlice(...store),
  ...closingSlice(...store),
  ...sendingSlice(...store),
  ...tunnelsSlice(...store),
  ...transfersSlice(...store),
  ...sftpViewsSlice(...store),
  ...telemetrySlice(...store),
  ...mcpSlice(...store),
  ...promptsSlice(...store),
  ...panelsSlice(...store),
  ...dialogsSlice(...store),
}));

/** One value of the store. A selector may build a flat object or list: results are compared shallowly. */
export function useAppStore<T>(selector: (state: AppState) => T): T {
  return useStore(appStore, useShallow(selector));
}

/** The named fields and actions; the view renders again only when one of them changes. */
export function useStoreFields<K extends keyof AppState>(...keys: K[]): Pick<AppState, K> {
  return useAppStore((state) => Object.fromEntries(keys.map((key) => [key, state[key]])) as Pick<AppState, K>);
}

/** The text catalogue in the user's language. */
export function useTexts() {
  const locale = useAppStore((state) => resolveLocale(state.settings.locale));
  return useMemo(() => ({ locale, t: (key: TextKey) => translateText(key, locale) }), [locale]);
}
