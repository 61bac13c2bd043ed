/** One text in the page's local storage. Where that is unavailable it reads as empty and writes are lost. */
export function localText(key: string) {
  return {
    read(): string {
      try {
        return localStorage.getItem(key)?.trim() ?? "";
      } catch {
        return "";
      }
    },
    /** The empty text removes the key. */
    write(text: string): void {
      try {
        if (text) localStorage.setItem(key, text);
        else localStorage.removeItem(key);
      } catch {
        // Nothing depends on it being kept.
      }
    },
  };
}
