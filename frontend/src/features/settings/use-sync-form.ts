import { useEffect, useState } from "react";
import type { CloudSyncSettings } from "@/platform";
import { appStore, useAppStore } from "@/store";
import { defaultRemoteFileName, findSyncPreset, syncPresets } from "./sync-presets";

const noSecrets = { password: "", passphrase: "" };

const editablePart = (stored: CloudSyncSettings) => ({
  provider: stored.provider || syncPresets[0].value,
  endpointUrl: stored.endpointUrl,
  username: stored.username,
  remoteFileName: stored.remoteFileName || defaultRemoteFileName,
  syncSecrets: stored.syncSecrets,
  syncSettings: stored.syncSettings,
});

export type SyncForm = ReturnType<typeof useSyncForm>;

/** What is typed into the sync tab. It follows the stored values, and is stored only by `save`. */
export function useSyncForm() {
  // Compared value by value, so that saving some other setting does not wipe out what is being typed.
  const stored = useAppStore((state) => editablePart(state.settings.cloudSync));
  const [fields, setFields] = useState({ ...stored, ...noSecrets });
  const edit = (change: Partial<typeof fields>) => setFields((before) => ({ ...before, ...change }));
  useEffect(() => setFields((before) => ({ ...before, ...stored })), [stored]);

  const bind = <Key extends keyof typeof fields>(key: Key) => ({
    value: fields[key],
    onChange: (value: (typeof fields)[Key]) => edit({ [key]: value }),
  });

  function chooseProvider(provider: string) {
    edit({ provider, endpointUrl: fields.endpointUrl.trim() || findSyncPreset(provider)?.address || "" });
  }

  async function save() {
    const { updateSettings, saveCloudSyncSecrets } = appStore.getState();
    const { password, passphrase, ...plain } = fields;
    const trimmed = {
      endpointUrl: plain.endpointUrl.trim(),
      username: plain.username.trim(),
      remoteFileName: plain.remoteFileName.trim() || defaultRemoteFileName,
    };
    await updateSettings(({ cloudSync }) => ({
      cloudSync: { ...cloudSync, ...plain, ...trimmed, enabled: trimmed.endpointUrl !== "" },
    }));
    edit(trimmed);
    if (!password.trim() && !passphrase.trim()) return;
    await saveCloudSyncSecrets(password.trim() || null, passphrase.trim() || null);
    edit(noSecrets);
  }

  return { fields, edit, bind, chooseProvider, save };
}
