/** True for keys that an input method is using. WebKit reports the last of them only by its key code. */
export const isComposing = (event: KeyboardEvent): boolean => event.isComposing || event.keyCode === 229;
