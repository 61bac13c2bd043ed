import { isComposing, keyName } from "@/lib/keyboard";
import { clamp } from "@/lib/numbers";
import { defaultUiSettings } from "@/platform";
import { type AppState, appStore } from "@/store";

type Action = (state: AppState) => unknown;

const openPalette: Action = (state) => state.setCommandPaletteOpen(true);
const toggleAi: Action = (state) => state.toggleAi();
const toggleShortcuts: Action = (state) => state.setShortcutsOpen(!state.shortcutsOpen);
const newHost: Action = (state) => state.openHostModal();
const stepFontSize =
  (step: number): Action =>
  (state) =>
    state.changeSettings(({ fontSize }) => ({ fontSize: clamp(fontSize + step, 10, 24) }));

/** With Ctrl or ⌘ and Shift, wherever the focus is. */
const withControlShift: Record<string, Action | undefined> = {
  p: openPalette,
  k: openPalette,
  i: toggleAi,
  b: (state) => state.setBatchModalOpen(true),
  t: newHost,
  "/": toggleShortcuts,
  "?": toggleShortcuts,
};

/** With Ctrl or ⌘ alone, outside a terminal: shells have their own use for these. */
const withControl: Record<string, Action | undefined> = { k: openPalette, i: toggleAi, "/": toggleShortcuts };

/** With Ctrl or ⌘, outside text fields. */
const fontSizeKeys: Record<string, Action | undefined> = {
  "=": stepFontSize(1),
  "+": stepFontSize(1),
  "-": stepFontSize(-1),
  "0": (state) => state.changeSettings({ fontSize: defaultUiSettings.fontSize }),
};

/** With Alt; in a terminal only with Shift as well. */
const withAlt: Record<string, Action | undefined> = {
  n: newHost,
  c: (state) => state.toggleSetting("composeBarOpen"),
  q: (state) => state.toggleSetting("quickCommandBarOpen"),
  l: (state) => state.togglePaneLock(),
  f: (state) => state.openSftpTab(),
  z: (state) => state.toggleZenMode(),
};

function showTabAt(index: number, { tabs }: AppState): Action | undefined {
  const tab = tabs.at(index);
  return tab && ((state) => state.setActiveTab(tab.id));
}

function findAction(event: KeyboardEvent, state: AppState) {
  const { ctrlKey, metaKey, altKey, shiftKey, target } = event;
  const key = keyName(event);
  const control = ctrlKey || metaKey;
  const inTerminal = target instanceof Element && target.matches(".xterm-helper-textarea");
  const inTextField = target instanceof Element && target.matches("input, textarea") && !inTerminal;

  if (ctrlKey && key === "tab" && state.tabs.length > 1) {
    const current = state.tabs.findIndex(({ id }) => id === state.activeTabId);
    return showTabAt((current + (shiftKey ? -1 : 1)) % state.tabs.length, state);
  }
  if (control && !altKey) {
    if (shiftKey && withControlShift[key]) return withControlShift[key];
    if (!shiftKey && !inTerminal && withControl[key]) return withControl[key];
    return inTextField ? undefined : fontSizeKeys[key];
  }
  if (altKey && !control) {
    if (/^[1-9]$/.test(key)) return showTabAt(Number(key) - 1, state);
    // Zen mode says that Alt+Z ends it, and the terminal has the focus there.
    const leavesZen = key === "z" && state.zenMode;
    return shiftKey || !inTerminal || leavesZen ? withAlt[key] : undefined;
  }
  return undefined;
}

/** What the key would do as a shortcut of the window. A terminal keeps exactly the keys that would do nothing. */
export function findShortcut(event: KeyboardEvent): (() => void) | undefined {
  const state = appStore.getState();
  const action = state.appLocked || isComposing(event) || !keyName(event) ? undefined : findAction(event, state);
  return action && (() => void action(state));
}
