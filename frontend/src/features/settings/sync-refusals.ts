/**
 * The back end's refusals of a sync that the tab answers with a question, each known by the words its text begins
 * with. A refusal that quotes what a server said may hold any words after its start, and such words ask nothing.
 */
export const syncRefusals = {
  /** A revision older than the last one seen, which it names with that one. */
  olderRevision: /^云端同步密库为 Rev #(\d+)，早于本机已同步的 Rev #(\d+)/,
  /** A push over a revision newer than the last one seen here. */
  newerRemote: /^云端有更新的同步版本/,
  /** A push over a file that the passphrase cannot open, so that its revision is unknown. */
  unverifiableRemote: /^无法核对云端同步版本/,
  /** A push over a file that another device has claimed the write over: it pushes now, or was cut off. */
  claimedRemote: /^另一台设备正在推送/,
};
