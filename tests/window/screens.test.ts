// The two screen drivers must read a page alike, or a scenario would mean different things in each.

import { expect, test } from "vitest";
import { openInChromium, openWindow } from "../support/screen";
import { addToPage } from "./page";

test.each([
  ["Chromium", openInChromium],
  ["the real window", openWindow],
])("a form is filled in and sent in %s", async (name, open) => {
  const ui = await open();
  await addToPage(
    ui,
    `<form>
      <label>Nickname <input name="nickname" value="old"></label>
      <label>Colour <select name="colour"><option>red</option><option value="g">green</option></select></label>
      <p>Send</p> <button>Send</button> <output></output>
    </form>`,
  );
  await ui.evaluate(() => {
    const form = document.querySelector("form:has(output)") as HTMLFormElement;
    form.onsubmit = (event) => {
      event.preventDefault();
      form.querySelector("output")?.append(`[${[...new FormData(form).values()]}]`);
    };
  });

  await ui.fill("Nickname", "Web-1 $服务器");
  await ui.select("Colour", "green");
  await ui.click("Send");
  await ui.waitForText("[Web-1 $服务器,g]");
  await ui.fill("Nickname", "");
  await ui.type("two\n");
  await ui.waitForText("[two,g]");
  expect(await ui.has("nowhere on the page")).toBe(false);
  await ui.screenshot(`form in ${name}`);
});
