/** True for keys that an input method is using. WebKit reports the last of them only by its key code. */
export const isComposing = (event: KeyboardEvent): boolean => event.isComposing || event.keyCode === 229;

/**
 * The key, lower-cased. Some key maps send keys that the web view cannot name (X's ISO_Left_Tab for Shift+Tab is
 * "Unidentified"): those are known by where they lie on the keyboard.
 */
export function keyName({ key, code }: Pick<KeyboardEvent, "key" | "code">): string {
  if (key && key !== "Unidentified") return key.toLowerCase();
  const letterOrDigit = /^(?:Key|Digit)(.)$/.exec(code ?? "");
  return letterOrDigit ? letterOrDigit[1].toLowerCase() : (code ?? "").toLowerCase();
}
