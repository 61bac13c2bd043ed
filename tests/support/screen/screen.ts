import { join } from "node:path";
import type { Args, Backend, Json } from "../backend";
import { buildDir, type Environment, writeFiles } from "../folders";
import { matches, waitFor } from "../wait";
import { locate, type Spot, type Target } from "./locate";

export interface ScreenOptions {
  /** Changes to the settings, saved before the page loads. */
  settings?: Args;
  /** Leaves the consent and onboarding dialogs to be shown. */
  firstRun?: boolean;
  /** Fills the data folder before the page loads, for instance with hosts. */
  prepare?: (backend: Backend) => Promise<unknown>;
  env?: Environment;
  /** As for `startHeadless`. */
  services?: string;
}

export interface ClickOptions {
  button?: "left" | "right";
  count?: number;
}

export async function prepareData(backend: Backend, { settings, firstRun, prepare }: ScreenOptions): Promise<void> {
  const seasoned = firstRun ? {} : { privacyConsentAccepted: true, onboardingCompleted: true };
  await backend.updateSettings({ checkUpdates: false, ...seasoned, ...settings });
  await prepare?.(backend);
}

/** The program's page under a user's hands. A scenario written against this runs in Chromium and in the real window. */
export abstract class Screen {
  /** The back end behind this page. */
  abstract readonly backend: Backend;
  abstract readonly home: string;
  abstract readonly dataDir: string;

  /** Types into whatever has the focus; "\n" is the Enter key. */
  abstract type(text: string): Promise<void>;
  /** Presses a key or a chord, such as "Escape" or "Control+Shift+F". */
  abstract press(chord: string): Promise<void>;
  /** Answers the file picker that the page has opened or is about to; null cancels it. */
  abstract answerPicker(path: string | null): Promise<void>;
  /** Drops files from outside the program on an element. */
  abstract dropFiles(paths: string[], target: Target): Promise<void>;
  /** Drags one element of the page onto another. */
  abstract drag(source: Target, target: Target): Promise<void>;
  /** Runs `action` with a key such as "Shift" held down. */
  abstract holding(key: string, action: () => Promise<unknown>): Promise<void>;
  abstract readClipboard(): Promise<string>;
  abstract writeClipboard(text: string): Promise<void>;
  /** The addresses and folders handed to the system to open. */
  abstract opened(): string[];
  /** The SFTP window, once the page has opened it. */
  abstract secondWindow(): Promise<Screen>;

  /** Evaluates an expression and awaits it. */
  abstract evaluateSource(expression: string): Promise<Json>;
  protected abstract clickAt(spot: Spot, options: Required<ClickOptions>): Promise<void>;
  protected abstract capture(): Promise<Buffer>;

  /** Runs a function in the page. It sees only its arguments, which travel as JSON. */
  evaluate<A extends unknown[], R>(script: (...args: A) => R, ...args: A): Promise<Awaited<R>> {
    // tsx wraps inner functions in a call of `__name`.
    return this.evaluateSource(`((__name) => (${script})(...${JSON.stringify(args)}))((inner) => inner)`);
  }

  /** All the text on show, that of terminals included. */
  text(css = "body"): Promise<string> {
    // biome-ignore lint/performance/useDomNodeTextContent: hidden text must not count
    const read = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)].map((e) => e.innerText);
    return this.evaluate(read, css).then((texts) => texts.join("\n").replaceAll("\u00a0", " "));
  }

  async waitForText(pattern: string | RegExp, css?: string): Promise<void> {
    await this.waitUntil(async () => matches(await this.text(css), pattern), `the text ${pattern}`);
  }

  async has(target: Target): Promise<boolean> {
    return (await this.evaluate(locate, target, false)) !== null;
  }

  async waitFor(target: Target): Promise<void> {
    await this.waitUntil(() => this.has(target), JSON.stringify(target));
  }

  async waitForGone(target: Target): Promise<void> {
    await this.waitUntil(async () => !(await this.has(target)), `the end of ${JSON.stringify(target)}`);
  }

  /** Waits until the element can be used and has stopped moving, and returns its centre. */
  find(target: Target, { field = false } = {}): Promise<Spot> {
    let last: Spot | null = null;
    const settled = async () => {
      const previous = last;
      await this.evaluate(() => new Promise(requestAnimationFrame));
      last = await this.evaluate(locate, target, field);
      return last?.usable && last.x === previous?.x && last.y === previous.y && last;
    };
    return this.waitUntil(settled, `a usable ${JSON.stringify(target)}`);
  }

  async click(target: Target, { button = "left", count = 1 }: ClickOptions = {}): Promise<void> {
    await this.clickAt(await this.find(target), { button, count });
  }

  /** Replaces the content of the field with that label or placeholder. */
  async fill(target: Target, text: string): Promise<void> {
    await this.clickAt(await this.find(target, { field: true }), { button: "left", count: 1 });
    await this.press("Control+a");
    await (text ? this.type(text) : this.press("Backspace"));
  }

  /** Chooses an option of a `<select>` by its value or text. */
  async select(target: Target, option: string): Promise<void> {
    const choose = ({ x, y }: Spot, wanted: string) => {
      const select = document.elementFromPoint(x, y) as HTMLSelectElement;
      const chosen = [...select.options].find(({ value, text }) => value === wanted || text === wanted);
      if (!chosen) throw new Error(`no option ${wanted}`);
      select.value = chosen.value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    };
    await this.evaluate(choose, await this.find(target, { field: true }), option);
  }

  /** Saves `<build>/screenshots/<name>.png` and returns its path. */
  async screenshot(name: string): Promise<string> {
    const dir = join(buildDir, "screenshots");
    return join(writeFiles(dir, { [`${name}.png`]: await this.capture() }), `${name}.png`);
  }

  protected async waitForRender(): Promise<void> {
    // A new window shows a blank page until its own has loaded. A script that the navigation overtakes comes back
    // unreadable ("Could not parse script result"), so until the page is there a failed look counts as not yet.
    const rendered = () => location.protocol !== "about:" && document.getElementById("root")?.hasChildNodes();
    await this.waitUntil(() => this.evaluate(rendered).catch(() => false), "the page");
  }

  private waitUntil<T>(probe: () => Promise<T>, what: string) {
    const describe = async () =>
      `${what}; see ${await this.screenshot(`failure-${process.pid}`)}\n${(await this.text()).slice(0, 3000)}`;
    return waitFor(probe, describe) as Promise<Exclude<NonNullable<T>, false>>;
  }
}
