import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Toaster } from "sonner";
import { findShortcut } from "@/features/shortcuts/global-shortcuts";
import { readWindowMode } from "@/platform";
import { useAppStore } from "@/store";
import { followBackendEvents } from "./backend-events";
import { LockedTitleBar } from "./chrome/title-bar";
import { MainWindow } from "./main-window";
import { Screen } from "./screen";
import { SftpWindow } from "./sftp-window";
import { followToastClearance, toasterOffset } from "./toast-clearance";
import { useInactivityLock } from "./use-inactivity-lock";

const textFields = [
  "input:not([type=checkbox], [type=radio], [type=button], [type=submit])",
  "textarea:not(.xterm-helper-textarea)",
  "[contenteditable=true]",
].join();

/** Only text fields keep the web view's own menu. */
function suppressNativeMenu(event: MouseEvent) {
  if (!(event.target instanceof Element && event.target.closest(textFields))) event.preventDefault();
}

function runShortcut(event: KeyboardEvent) {
  const run = findShortcut(event);
  if (!run) return;
  event.preventDefault();
  run();
}

/** The store's bootstrap is under way: the page starts it before the first render. */
function start(): () => void {
  const stopFollowing = followBackendEvents();
  window.addEventListener("keydown", runShortcut);
  document.addEventListener("contextmenu", suppressNativeMenu);
  return () => {
    stopFollowing();
    window.removeEventListener("keydown", runShortcut);
    document.removeEventListener("contextmenu", suppressNativeMenu);
  };
}

export function AppRoot() {
  const [mode] = useState(readWindowMode);
  const locked = useAppStore((state) => state.appLocked);
  const lightTheme = useAppStore((state) => state.settings.theme === "light");
  const toasts = useRef<HTMLDivElement>(null);
  // Before the first paint, so that a key pressed as soon as the window shows is heard.
  useLayoutEffect(start, []);
  useEffect(() => (toasts.current ? followToastClearance(toasts.current) : undefined), []);
  useInactivityLock();

  return (
    <>
      <div inert={locked} className="flex h-full flex-col text-xs">
        {mode.standalone ? <SftpWindow initialSessionId={mode.initialSessionId} /> : <MainWindow />}
      </div>
      {locked && <Screen name="LockScreenModal" />}
      {locked && <LockedTitleBar />}
      <div ref={toasts} className="contents">
        <Toaster position="bottom-right" offset={toasterOffset} richColors theme={lightTheme ? "light" : "dark"} />
      </div>
    </>
  );
}
