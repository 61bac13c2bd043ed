/** A whole number from `min` to `max`, both included. */
export const randomBetween = (min: number, max: number) => min + Math.floor(Math.random() * (max - min + 1));

/** Four base-36 characters to end an id. */
export const randomSuffix = () =>
  randomBetween(0, 36 ** 4 - 1)
    .toString(36)
    .padStart(4, "0");

export const toHex = (bytes: Uint8Array) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");

/** Bytes from the cryptographic source, for tokens and salts. */
export const secureRandomHex = (byteCount: number) => toHex(crypto.getRandomValues(new Uint8Array(byteCount)));
