import type { DemoCommands } from "../../demo-seam";
import { CLEAR_SECRET, type CloudSyncResult } from "../../records";
import { nowSeconds } from "../clock";
import { storedHosts, storedKnownHosts, storedSettings, storedSnippets } from "./storage";

function syncResult(result: Pick<CloudSyncResult, "action" | "message"> & Partial<CloudSyncResult>): CloudSyncResult {
  return {
    ok: true,
    revision: 1,
    hostsCount: storedHosts.read().length,
    snippetsCount: 0,
    knownHostsCount: 0,
    remoteUrl: "https://dav.example.com/Tessaron/tessaron-vault-e2ee.json",
    timestampSec: nowSeconds(),
    ...result,
  };
}

/** Whether a secret counts as set after `given` was offered for it; null leaves it as it was. */
const secretFlag = (given: string | null, before: boolean) =>
  given === null ? before : given !== CLEAR_SECRET && given.trim() !== "";

const refuse = (message: string) => () => {
  throw new Error(message);
};

/** Cloud sync is imitated and the account service refused: the page sends nothing anywhere. */
export const cloudCommands: DemoCommands = {
  set_cloud_sync_secrets({ password, passphrase }) {
    const before = storedSettings.read().cloudSync;
    const hasPassword = secretFlag(password, before.hasPassword);
    const hasPassphrase = secretFlag(passphrase, before.hasPassphrase);
    return storedSettings.update({ cloudSync: { ...before, hasPassword, hasPassphrase } });
  },

  cloud_sync_test: () =>
    syncResult({
      action: "test",
      snippetsCount: storedSnippets.read().length,
      knownHostsCount: storedKnownHosts.read().length,
      message: "【Demo 模式】桌面端与鸿蒙端通过内置代理直连 WebDAV，并以端到端加密方式同步",
    }),

  cloud_sync_push() {
    const snippetsCount = storedSnippets.read().length;
    const message = `【Demo 模拟推送】已端到端加密打包 ${storedHosts.read().length} 主机 / ${snippetsCount} 片段`;
    return syncResult({ action: "push", snippetsCount, message });
  },

  cloud_sync_pull: ({ merge }) =>
    syncResult({ action: "pull", message: `【Demo 模拟拉取】已解密${merge ? "合并" : "恢复"}云端密库` }),

  get_maker_account: () => ({ loggedIn: false, sub: "", name: "", email: "", role: "" }),
  list_my_feedbacks: () => ({ items: [], unread_count: 0 }),
  login_maker_account: refuse("请在桌面客户端或鸿蒙客户端登录 Tessaron 通行证账号"),
  register_maker_account: refuse("请在桌面客户端或鸿蒙客户端注册 Tessaron 通行证账号"),
  delete_maker_account: refuse("请在桌面客户端或官网个人中心执行注销账号"),
  submit_app_feedback: refuse("请先登录 Tessaron 账号后再提交意见反馈"),
};
