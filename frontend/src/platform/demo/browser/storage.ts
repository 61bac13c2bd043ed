import type { AppSettings } from "../../records";
import { browserDefaultSettings } from "../../settings-defaults";
import { demoHosts, demoKnownHosts, demoSnippets } from "./sample-records";

/**
 * One JSON value in local storage, read as a copy of `fallback` while the key is missing.
 * Text that does not parse and a write that fails both throw.
 */
export function storedValue<Value>(key: string, fallback: Value) {
  return {
    read(): Value {
      const text = localStorage.getItem(key);
      return text === null ? structuredClone(fallback) : JSON.parse(text);
    },
    write(value: Value): Value {
      localStorage.setItem(key, JSON.stringify(value));
      return value;
    },
  };
}

function storedList<Item extends { id: string }>(key: string, fallback: Item[]) {
  const list = storedValue(key, fallback);

  /** Each item replaces the stored one of its id in place, or is appended. */
  function merge(items: Item[]): Item[] {
    const byId = new Map([...list.read(), ...items].map((item) => [item.id, item]));
    return list.write([...byId.values()]);
  }

  return {
    read: list.read,
    merge,
    import: (items: Item[], merging: boolean) => (merging ? merge(items) : list.write(items)),
    remove(id: string) {
      list.write(list.read().filter((item) => item.id !== id));
    },
  };
}

export const storedHosts = storedList("tessaron_web_hosts_v1", demoHosts);
export const storedSnippets = storedList("tessaron_web_snippets_v1", demoSnippets);
export const storedKnownHosts = storedValue("tessaron_web_known_hosts_v1", demoKnownHosts);

const settings = storedValue("tessaron_web_settings_v1", {} as AppSettings);

export const storedSettings = {
  read: (): AppSettings => ({ ...structuredClone(browserDefaultSettings), ...settings.read() }),
  write: settings.write,
  update: (change: Partial<AppSettings>): AppSettings => settings.write({ ...storedSettings.read(), ...change }),
};

/** Runs `action`, or gives `fallback` where storage is unreadable, full or disabled. */
export function orWithoutStorage<Result>(action: () => Result, fallback: Result): Result {
  try {
    return action();
  } catch {
    return fallback;
  }
}
