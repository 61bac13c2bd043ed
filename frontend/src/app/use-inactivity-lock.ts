import { useEffect } from "react";
import { appStore, useAppStore } from "@/store";

const activityEvents = ["mousemove", "keydown", "pointerdown", "wheel"];
/** Timers overflow beyond this and fire at once. */
const longestTimerMs = 2 ** 31 - 1;

/** With a PIN and a time-out set, locks the program when the user has been away for that long. */
export function useInactivityLock(): void {
  const minutes = useAppStore(({ initialized, appLocked, settings }) =>
    initialized && !appLocked && settings.appLockPinHash ? settings.vaultLockTimeoutMin : 0,
  );

  useEffect(() => {
    if (!(minutes > 0)) return;
    const listening = new AbortController();
    let timer: ReturnType<typeof setTimeout>;
    const restart = () => {
      clearTimeout(timer);
      timer = setTimeout(() => appStore.getState().setAppLocked(true), Math.min(minutes * 60_000, longestTimerMs));
    };
    restart();
    // In the capture phase, because the terminal stops the keys it handles.
    for (const type of activityEvents) {
      window.addEventListener(type, restart, { passive: true, capture: true, signal: listening.signal });
    }
    return () => {
      clearTimeout(timer);
      listening.abort();
    };
  }, [minutes]);
}
