export const nowSeconds = () => Math.floor(Date.now() / 1000);

let lastStamp = 0;

/** The time in milliseconds, but never the same twice: ids made from it do not collide. */
export function uniqueStamp(): number {
  lastStamp = Math.max(Date.now(), lastStamp + 1);
  return lastStamp;
}
