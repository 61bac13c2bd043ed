import { useEffect } from "react";
import { backend } from "@/platform";
import { type AppState, appStore, useAppStore } from "@/store";

/** Topmost first. Prompts and the lock screen are not here: going back does not answer them. */
const overlays: [field: keyof AppState, close: (state: AppState) => void][] = [
  ["pendingMultilinePaste", (state) => state.setPendingMultilinePaste(null)],
  ["chmodState", (state) => state.setChmodState(null)],
  ["editorState", (state) => state.setEditorState(null)],
  ["commandPaletteOpen", (state) => state.setCommandPaletteOpen(false)],
  ["shortcutsOpen", (state) => state.setShortcutsOpen(false)],
  ["aboutOpen", (state) => state.setAboutOpen(false)],
  ["feedbackModalOpen", (state) => state.setFeedbackModalOpen(false)],
  ["batchModalOpen", (state) => state.setBatchModalOpen(false)],
  ["replayModalOpen", (state) => state.setReplayModalOpen(false)],
  ["settingsOpen", (state) => state.setSettingsOpen(false)],
  ["keyManagerOpen", (state) => state.setKeyManagerOpen(false)],
  ["hostModalOpen", (state) => state.closeHostModal()],
  ["snippetModalOpen", (state) => state.closeSnippetModal()],
];

/** Lets the HarmonyOS back gesture close the topmost dialog, and after those the side drawer if it is open. */
export function useBackGesture(closeOpenDrawer?: () => void): void {
  const closeOverlay = useAppStore((state) => overlays.find(([field]) => state[field])?.[1]);

  useEffect(() => {
    const close = closeOverlay ?? closeOpenDrawer;
    backend.setCanConsumeBack(Boolean(close));
    window.__TESSARON_HANDLE_BACK__ = () => {
      close?.(appStore.getState());
      return Boolean(close);
    };
    return () => {
      backend.setCanConsumeBack(false);
      delete window.__TESSARON_HANDLE_BACK__;
    };
  }, [closeOverlay, closeOpenDrawer]);
}
