const storageKey = "tessaron_cmd_history_v1";
export const commandHistoryLimit = 200;

/** The stored history, newest first; empty when it is missing or damaged. */
export function loadCommandHistory(): string[] {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(storageKey) ?? "[]");
    return Array.isArray(stored)
      ? stored.filter((entry) => typeof entry === "string").slice(0, commandHistoryLimit)
      : [];
  } catch {
    return [];
  }
}

export function saveCommandHistory(history: string[]): void {
  try {
    localStorage.setItem(storageKey, JSON.stringify(history));
  } catch {
    // Without storage the history lasts as long as the page.
  }
}
