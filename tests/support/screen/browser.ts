import { type BrowserContextOptions, chromium, type Page } from "playwright-core";
import { onCleanup } from "../cleanup";
import { PATIENCE_MS } from "../wait";
import { serveFrontEnd } from "./front-end";

/** Starts a Chromium that reaches loopback only. Whatever is left in `errors` at the test's end fails it. */
export async function launchBrowser(options?: BrowserContextOptions) {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--disable-gpu", "--no-proxy-server", "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
  });
  onCleanup(() => browser.close());
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, locale: "zh-CN", ...options });
  context.setDefaultTimeout(PATIENCE_MS);

  const errors: string[] = [];
  context.on("console", (message) => message.type() === "error" && errors.push(message.text()));
  context.on("weberror", (failure) => errors.push(failure.error().stack || failure.error().message));
  onCleanup(() => {
    if (errors.length > 0) throw new Error(`errors in the page:\n${errors.join("\n")}`);
  });
  return { context, errors };
}

/**
 * The front end as static files with no back end, where it falls back on its demo. What the test takes out of
 * `errors` does not fail it.
 */
export async function openDemo(options?: BrowserContextOptions): Promise<{ page: Page; errors: string[] }> {
  const origin = await serveFrontEnd();
  const { context, errors } = await launchBrowser(options);
  const page = await context.newPage();
  await page.goto(`${origin}/index.html`);
  return { page, errors };
}
