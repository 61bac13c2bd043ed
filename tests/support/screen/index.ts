// Two ways to the same page. A scenario that takes a `Screen` runs in both.
//
//   const ui = await openInChromium({ prepare: (backend) => backend.saveHost(server, { name: "web-1" }) });
//   await ui.click("web-1");
//   await ui.waitForText("test$");

export { openDemo } from "./browser";
export { type ChromiumScreen, openInChromium } from "./chromium";
export { type NativeWindow, openWindow, prepareDesktop } from "./native-window";
export type { Screen } from "./screen";
export { exposeTerminalClass } from "./terminal-class";
export { Workspace } from "./workspace";
