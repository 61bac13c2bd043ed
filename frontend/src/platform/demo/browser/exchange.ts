import type { DemoCommands } from "../../demo-seam";
import type { AppSettings, ConfigBundleExportOptions } from "../../records";
import { nowSeconds } from "../clock";
import { type Fields, fieldsOf, hostsFromCsv, hostsFromJson, snippetsFromJson } from "./imported-records";
import { selectedHosts } from "./records";
import { sshConfigText, xshellSessionText } from "./session-files";
import { storedHosts, storedKnownHosts, storedSettings, storedSnippets } from "./storage";

const bundleFormat = "tessaron.config.bundle";

const pretty = (value: unknown) => JSON.stringify(value, null, 2);

function exportBundle(options: ConfigBundleExportOptions): string {
  // Whoever gives a passphrase must never be handed a file in the clear.
  if (options.encryptPassphrase) throw new Error("AES-256-GCM 加密备份包导出需要在桌面端运行");
  const part = (included: boolean | undefined, read: () => unknown) => (included === false ? undefined : read());
  return pretty({
    format: bundleFormat,
    version: 1,
    configVersion: 1,
    exportedAt: nowSeconds(),
    encrypted: false,
    includesSecrets: Boolean(options.includeSecrets),
    payload: {
      hosts: part(options.includeHosts, storedHosts.read),
      snippets: part(options.includeSnippets, storedSnippets.read),
      settings: part(options.includeSettings, storedSettings.read),
      knownHosts: part(options.includeKnownHosts, storedKnownHosts.read),
    },
  });
}

/** The parts that a bundle holds; a bare array is a list of hosts. */
function payloadOf(bundle: unknown): Fields {
  if (Array.isArray(bundle)) return { hosts: bundle };
  const { format, encrypted, payload } = fieldsOf(bundle);
  if (format !== bundleFormat) throw new Error("不支持的配置文件格式");
  if (encrypted) throw new Error("AES-256-GCM 加密备份包解密需要在桌面端运行");
  return fieldsOf(payload);
}

/** Reads every part before it stores any, so that a refused bundle changes nothing. */
function importBundle(rawJson: string, merge: boolean) {
  const payload = payloadOf(JSON.parse(rawJson));
  const hosts = Array.isArray(payload.hosts) ? hostsFromJson(payload.hosts) : null;
  const snippets = Array.isArray(payload.snippets) ? snippetsFromJson(payload.snippets) : null;
  const knownHosts = Array.isArray(payload.knownHosts) ? payload.knownHosts : null;
  const settings = typeof payload.settings === "object" ? (payload.settings as AppSettings | null) : null;

  if (hosts) storedHosts.import(hosts, merge);
  if (snippets) storedSnippets.import(snippets, merge);
  if (knownHosts) storedKnownHosts.write(knownHosts);
  // As on the desktop, the lock stays: a verifier from elsewhere is one that no PIN opens here.
  if (settings) storedSettings.write({ ...settings, appLockPinHash: storedSettings.read().appLockPinHash });
  return {
    hostsImported: hosts?.length ?? 0,
    snippetsImported: snippets?.length ?? 0,
    knownHostsImported: knownHosts?.length ?? 0,
    settingsUpdated: settings !== null,
    merge,
  };
}

export const exchangeCommands: DemoCommands = {
  export_hosts_json: () => pretty(storedHosts.read()),
  import_hosts_json: ({ jsonStr, merge }) => storedHosts.import(hostsFromJson(JSON.parse(jsonStr)), merge),

  export_snippets_json: () => pretty(storedSnippets.read()),
  import_snippets_json: ({ jsonStr, merge }) => storedSnippets.import(snippetsFromJson(JSON.parse(jsonStr)), merge),

  export_config_bundle: ({ options }) => exportBundle(options),
  // The demo has no agent server whose settings a bundle could change.
  review_config_bundle: () => ({ agentChanges: [] }),
  import_config_bundle: ({ rawJson, merge }) => importBundle(rawJson, merge),

  export_ssh_config: ({ hostIds, includeNotes }) =>
    sshConfigText(selectedHosts(hostIds), storedHosts.read(), includeNotes),

  export_xshell_xsh({ hostId }) {
    const [host] = selectedHosts([hostId]);
    if (!host) throw new Error(`Host not found: ${hostId}`);
    return xshellSessionText(host);
  },

  /** The browser reads every format as comma-separated text. */
  import_competitor_hosts({ format, content }) {
    const hosts = hostsFromCsv(content, `${format.toUpperCase()} Import`);
    storedHosts.merge(hosts);
    return hosts;
  },
};
