import { backend, isVaultLockedError } from "@/platform";
import { toastError } from "@/ui/feedback";
import { keepOldValues } from "../quietly";
import type { Slice } from "../state";

export interface StartupSlice {
  /** Set once `bootstrap` has read the records, successfully or not. */
  initialized: boolean;
  /** The lock screen is shown. */
  appLocked: boolean;
  bootstrap(): Promise<void>;
  /** Locks the vault too when locking; unlocking is for after the PIN has been verified. */
  setAppLocked(locked: boolean): void;
  /** Takes over the lock state that the back end reports. */
  followVaultLock(locked: boolean): void;
}

export const startupSlice: Slice<StartupSlice> = (set, get) => ({
  initialized: false,
  appLocked: false,

  async bootstrap() {
    // Each list loads on its own: a locked vault refuses the hosts, and must not cost the user the settings.
    const results = await Promise.allSettled([
      get().loadSettings(),
      backend.getVaultLockStatus().then(get().followVaultLock),
      get().loadHosts(),
      get().loadSnippets(),
      get().loadKnownHosts().catch(keepOldValues),
      get().refreshTunnels(),
    ]);
    const failures = results.filter((result) => result.status === "rejected");
    const failure = failures.find(({ reason }) => !isVaultLockedError(reason));
    if (failure) toastError("初始化失败", failure.reason);
    set({ initialized: true });

    const { settings, loadLocalDir, loadLocalRoots, refreshMcpState } = get();
    await Promise.all([loadLocalDir(settings.defaultDownloadDir || undefined), loadLocalRoots(), refreshMcpState()]);
  },

  setAppLocked(locked) {
    // Without a PIN there would be no way back in.
    if (locked && !get().settings.appLockPinHash) return;
    if (locked) backend.lockVault().catch(keepOldValues);
    get().followVaultLock(locked);
  },

  followVaultLock(locked) {
    if (locked === get().appLocked) return;
    set({ appLocked: locked });
    if (!locked) void get().refreshHostsFromBackend();
  },
});
