import type { DemoCommands } from "../../demo-seam";
import type { HostInput, HostView } from "../../records";
import { nowSeconds, uniqueStamp } from "../clock";
import { unkeptHostFields } from "./sample-records";
import { storedHosts, storedKnownHosts, storedSettings, storedSnippets } from "./storage";

/** Drops everything between the scheme and the last "@": a password may hold "@" and "/" itself. */
const withoutCredentials = (url: string) => url.replace(/^(\s*[a-z][a-z0-9+.-]*:\/\/)?.*@/is, "$1");

/** The record that local storage may hold: of each secret, only whether one was given. */
export function browserHostRecord(input: HostInput): HostView {
  return {
    id: input.id || `host-${uniqueStamp()}`,
    name: input.name,
    group: input.group || "Default",
    host: input.host,
    port: input.port || 22,
    username: input.username,
    authType: input.authType,
    hasPassword: Boolean(input.password),
    privateKeyPath: input.privateKeyPath ?? null,
    hasPrivateKeyPem: Boolean(input.privateKeyPem),
    hasPassphrase: Boolean(input.passphrase),
    jumpHostId: input.jumpHostId ?? null,
    colorTag: input.colorTag || "#38BDF8",
    tags: input.tags ?? [],
    keepaliveSec: input.keepaliveSec ?? 15,
    notes: input.notes ?? null,
    createdAt: nowSeconds(),
    lastConnectedAt: null,
    protocol: input.protocol || "ssh",
    proxyUrl: input.proxyUrl ? withoutCredentials(input.proxyUrl) : null,
    startupCommand: input.startupCommand ?? null,
    termType: input.termType || "xterm-256color",
    autoTunnels: input.autoTunnels ?? [],
    ...unkeptHostFields,
  };
}

/** The stored hosts of these ids in list order, or all of them when no id is given. */
export const selectedHosts = (ids: string[] | null) =>
  storedHosts.read().filter(({ id }) => !ids?.length || ids.includes(id));

export const recordCommands: DemoCommands = {
  list_hosts: storedHosts.read,
  upsert_host({ input }) {
    const host = browserHostRecord(input);
    storedHosts.merge([host]);
    return host;
  },
  delete_host: ({ hostId }) => storedHosts.remove(hostId),

  list_snippets: storedSnippets.read,
  upsert_snippet({ snippet }) {
    const saved = { ...snippet, id: snippet.id || `snp-${uniqueStamp()}` };
    storedSnippets.merge([saved]);
    return saved;
  },
  delete_snippet: ({ snippetId }) => storedSnippets.remove(snippetId),

  list_known_hosts: storedKnownHosts.read,
  remove_known_host({ host, port }) {
    storedKnownHosts.write(storedKnownHosts.read().filter((known) => known.host !== host || known.port !== port));
  },

  get_settings: storedSettings.read,
  save_settings: ({ settings }) => storedSettings.write(settings),
};
