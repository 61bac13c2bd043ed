import type { DemoCommands } from "../../demo-seam";
import { secureRandomHex, toHex } from "../random";
import { storedSettings } from "./storage";

const iterations = 600_000;

/** "webdemo:<salt>:<PBKDF2-HMAC-SHA256 of the PIN>". As on the desktop, blanks around a PIN do not count. */
async function verifierOf(pin: string, salt: string): Promise<string> {
  // Browsers keep their digests from pages served over plain HTTP by another machine.
  if (!crypto.subtle) throw new Error("浏览器中的应用锁需要通过 HTTPS 或 localhost 访问");
  const utf8 = new TextEncoder();
  const key = await crypto.subtle.importKey("raw", utf8.encode(pin.trim()), "PBKDF2", false, ["deriveBits"]);
  const digest = await crypto.subtle.deriveBits(
    { name: "PBKDF2", hash: "SHA-256", salt: utf8.encode(salt), iterations },
    key,
    256,
  );
  return `webdemo:${salt}:${toHex(new Uint8Array(digest))}`;
}

async function unlocks(pin: string): Promise<boolean> {
  const verifier = storedSettings.read().appLockPinHash;
  return !verifier || verifier === (await verifierOf(pin, verifier.split(":")[1] ?? ""));
}

export const appLockCommands: DemoCommands = {
  verify_app_lock_pin: ({ pin }) => unlocks(pin),

  async set_app_lock_pin({ newPin, currentPin }) {
    if (!(await unlocks(currentPin ?? ""))) throw new Error("current lock PIN is incorrect");
    const appLockPinHash = newPin?.trim() ? await verifierOf(newPin, secureRandomHex(16)) : null;
    return storedSettings.update({ appLockPinHash });
  },
};
