import { expect, test } from "vitest";
import { syncRefusals } from "./sync-refusals";

test("a refusal asks its question only where the back end's own text says it, not where a server's words do", () => {
  const asked = (text: string) =>
    Object.entries(syncRefusals).flatMap(([name, form]) => (form.test(text) ? [name] : []));
  for (const [text, names] of [
    ["云端同步密库为 Rev #1，早于本机已同步的 Rev #2，可能是旧版本被重新放回", ["olderRevision"]],
    ["云端有更新的同步版本：云端已有 Rev #3，新于本机已同步的 Rev #2", ["newerRemote"]],
    ["无法核对云端同步版本：云端现有的同步文件无法用本机的同步口令解开", ["unverifiableRemote"]],
    ["另一台设备正在推送同一版本之上的更改（或其推送中途中断），本次未推送", ["claimedRemote"]],
    ["云端拒绝写入 (HTTP 403): 另一台设备正在推送", []],
    ["云端拒绝写入 (HTTP 409): 云端有更新的同步版本", []],
    ["云端拒绝读取现有同步密库 (HTTP 500)，未推送: 无法核对云端同步版本", []],
    ["拉取云端密库失败 (HTTP 500): 云端同步密库为 Rev #1，早于本机已同步的 Rev #2", []],
    [" 无法核对云端同步版本", []],
  ] as const) {
    expect(asked(text), text).toEqual(names);
  }
});
