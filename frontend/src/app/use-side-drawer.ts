import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { appStore } from "@/store";

const compactBelowWidth = 900;

function onResize(listener: () => void) {
  window.addEventListener("resize", listener);
  return () => window.removeEventListener("resize", listener);
}

/** In a narrow window the side panel is a drawer: a new view opens it, and going to a tab closes it. */
export function useSideDrawer() {
  const compact = useSyncExternalStore(onResize, () => window.innerWidth < compactBelowWidth);
  const [open, setOpen] = useState(false);

  useEffect(() => {
    if (!compact) return setOpen(false);
    return appStore.subscribe((state, before) => {
      if (state.activeTabId && state.activeTabId !== before.activeTabId) setOpen(false);
      else if (state.sidebarView !== before.sidebarView) setOpen(true);
    });
  }, [compact]);

  const toggle = useCallback(() => setOpen((wasOpen) => !wasOpen), []);
  return { compact, open: compact && open, toggle };
}
