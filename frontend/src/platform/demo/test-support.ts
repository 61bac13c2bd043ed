import { afterEach, beforeEach, vi } from "vitest";
import type { backend as facade } from "..";

/** The facade of a page that has just loaded; local storage stays as it is. */
export async function loadPage(): Promise<typeof facade> {
  vi.resetModules();
  return (await import("..")).backend;
}

/** Gives each test a fresh page with empty storage and a clock that stands still until it is advanced. */
export function withFreshPage(receive: (backend: typeof facade) => void) {
  beforeEach(async () => {
    localStorage.clear();
    receive(await loadPage());
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
}
