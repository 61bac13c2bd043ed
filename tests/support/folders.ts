import { chmodSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { onCleanup } from "./cleanup";
import { waitFor } from "./wait";

export const repositoryRoot = fileURLToPath(new URL("../..", import.meta.url));

/** The build under test: `TESSARON_BUILD`, or the optimised one. */
export const buildDir = resolve(repositoryRoot, process.env.TESSARON_BUILD ?? "build");

/** A sanitizer's build keeps freed memory aside and maps shadow memory, so its resident size says nothing of ours. */
export const measuresMemory = !/(asan|tsan)$/.test(buildDir);

export function programPath(name: string): string {
  return join(buildDir, "bin", name);
}

/** A new empty folder, removed at clean-up. */
export function tempDir(purpose = "test"): string {
  const dir = realpathSync(mkdtempSync(join(tmpdir(), `tessaron-${purpose}-`)));
  onCleanup(() => waitFor(() => removeTree(dir), `${dir} to be left alone`));
  return dir;
}

/** False when something was still writing there, as a web view's processes do for a moment after their program. */
function removeTree(dir: string): boolean {
  try {
    rmSync(dir, { recursive: true, force: true });
    return true;
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOTEMPTY") return false;
    throw error;
  }
}

/** Writes files by their paths under `dir`, with their folders; a path that ends in "/" is a folder. Returns `dir`. */
export function writeFiles(dir: string, files: Record<string, string | Uint8Array>): string {
  for (const [name, content] of Object.entries(files)) {
    const path = join(dir, name);
    const isFolder = name.endsWith("/");
    mkdirSync(isFolder ? path : dirname(path), { recursive: true });
    if (!isFolder) writeFileSync(path, content);
  }
  return dir;
}

/** Writes an executable shell script and returns its path. */
export function writeScript(dir: string, name: string, body: string): string {
  writeFiles(dir, { [name]: `#!/bin/sh\n${body}\n` });
  chmodSync(join(dir, name), 0o755);
  return join(dir, name);
}

export type Environment = Record<string, string | undefined>;

/** An environment that reaches nothing of the person running the tests: no home, agent, key store, proxy or display. */
export function privateEnvironment(home: string): Environment {
  const sanitizerOptions = Object.entries(process.env).filter(([name]) =>
    /^\w+SAN_(OPTIONS|SYMBOLIZER_PATH)$/.test(name),
  );
  return {
    ...Object.fromEntries(sanitizerOptions),
    PATH: `${join(home, "bin")}:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin`,
    HOME: home,
    SHELL: "/bin/bash",
    LANG: "C.UTF-8",
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
}
