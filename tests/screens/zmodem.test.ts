import { randomBytes } from "node:crypto";
import { existsSync, readdirSync, readFileSync, statSync, truncateSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { tempDir, waitFor, writeFiles } from "../support";
import { openInChromium, Workspace } from "../support/screen";

const files = {
  "empty.bin": Buffer.alloc(0),
  "every byte 字节.bin": Buffer.from(Array.from({ length: 4097 }, (_, index) => index % 256)),
  "random.bin": randomBytes(1_500_000),
};
const names = Object.keys(files);

function expectSameFiles(folder: string) {
  for (const [name, bytes] of Object.entries(files))
    expect(readFileSync(join(folder, name)).equals(bytes), name).toBe(true);
}

async function openTerminal() {
  const downloads = tempDir("downloads");
  const workspace = await Workspace.open(openInChromium, { settings: { defaultDownloadDir: downloads } });
  const { ui, server } = workspace;
  let prompts = 0;
  return {
    ui,
    workspace,
    downloads,
    home: server.home,
    /** Starts a program whose process id `kill` will know. */
    start: (command: string) => ui.type(`sh -c 'echo $$ > pid; exec ${command}'\n`),
    kill: (signal: NodeJS.Signals) => process.kill(Number(readFileSync(join(server.home, "pid"), "utf8")), signal),
    /** The shell is back, with nothing left on its command line. */
    async expectPrompt() {
      await workspace.waitForText(/test\$\s*$/);
      await ui.type(`echo $((${++prompts} * 1000))-ok\n`);
      await workspace.waitForText(new RegExp(`^${prompts}000-ok$`, "m"));
    },
  };
}

test("sz: files arrive byte for byte, and none is overwritten", async () => {
  const { ui, workspace, downloads, home, expectPrompt } = await openTerminal();
  writeFiles(home, files);
  await ui.type("sz *.bin\n");
  await ui.waitForText(`ZMODEM (sz) 接收完成 → ${join(downloads, "empty.bin")} (0 B)`);
  await expectPrompt();
  expectSameFiles(downloads);

  // Back to back: with every control character escaped, with 16-bit checksums, and with a window to acknowledge.
  await ui.type("sz -e random.bin; sz -o random.bin; sz -w 65536 random.bin; echo status=$?\n");
  await workspace.waitForText("status=0");
  await ui.waitForText("random (3).bin (1500000 B)");
  for (const n of [1, 2, 3])
    expect(readFileSync(join(downloads, `random (${n}).bin`)).equals(files["random.bin"])).toBe(true);
  await expectPrompt();
  expect(await workspace.text()).not.toMatch(/OO|\*B0|not found/);
});

test("rz: files arrive byte for byte, and a batch stops at its first failure", async () => {
  const { ui, workspace, home, expectPrompt } = await openTerminal();
  const local = writeFiles(tempDir("local"), {
    ...files,
    "one.txt": "1",
    "two.txt": "2",
    "after.txt": "touch typed\n",
  });
  await ui.type("rz\n");
  await ui.answerPicker(names.map((name) => join(local, name)));
  await ui.waitForText("ZMODEM 上传完成：random.bin (1500000 B)");
  await expectPrompt();
  expectSameFiles(home);

  await ui.type("mkdir sub; (cd sub; rz -be); echo status=$?\n");
  await ui.answerPicker(join(local, "random.bin"));
  await workspace.waitForText("status=0");
  expect(readFileSync(join(home, "sub/random.bin")).equals(files["random.bin"])).toBe(true);

  await ui.type("rz\n");
  await ui.answerPicker(["one.txt", "random.bin", "after.txt"].map((name) => join(local, name)));
  await ui.waitForText("ZMODEM 上传失败: ZMODEM receiver skipped 'random.bin'");
  await expectPrompt();

  await ui.type("rz\n");
  await ui.answerPicker(["two.txt", "missing.txt", "after.txt"].map((name) => join(local, name)));
  await ui.waitForText("ZMODEM 上传失败: failed reading local file metadata");
  await expectPrompt();
  expect(["one.txt", "two.txt", "after.txt", "typed"].filter((name) => existsSync(join(home, name)))).toEqual([
    "one.txt",
    "two.txt",
  ]);
  expect(await workspace.text()).not.toMatch(/OO|\*B0|not found|Aborted|removed/);
});

test.each(["here", "there"])("sz cancelled %s leaves a working prompt and the files that were whole", async (side) => {
  const { ui, downloads, home, start, kill, expectPrompt } = await openTerminal();
  writeFiles(home, { "first.txt": "first", "huge.bin": "" });
  truncateSync(join(home, "huge.bin"), 2 ** 31);
  let received = 0;
  const underWay = new Promise((resolve) =>
    ui.backend.on("terminal-data", ({ dataB64 }) => {
      received += dataB64.length;
      if (received > 200_000) resolve(null);
    }),
  );
  // The window keeps the sender from running far ahead of a page that is short of time.
  await start("sz -w 100000 first.txt huge.bin");
  await underWay;
  await (side === "here" ? ui.press("Control+c") : kill("SIGTERM"));
  await ui.waitForText(side === "here" ? "已取消 ZMODEM 接收" : "ZMODEM 接收失败");
  await ui.waitForText("first.txt (5 B)");
  await expectPrompt();
  expect(readFileSync(join(downloads, "first.txt"), "utf8")).toBe("first");
  // Of the file that was cut off nothing is left, under its name or another.
  expect(readdirSync(downloads)).toEqual(["first.txt"]);
});

test.each(["at the picker", "here", "there"])("rz cancelled %s leaves a working prompt", async (side) => {
  const { ui, home, start, kill, expectPrompt } = await openTerminal();
  // Should any of this reach the shell as it is, it leaves a trace or logs out.
  const hostile = Buffer.alloc(64 << 20, "\ntouch typed\n\x04");
  const local = writeFiles(tempDir("local"), { "big.bin": hostile });
  await start("rz");
  await ui.answerPicker(side === "at the picker" ? null : join(local, "big.bin"));
  if (side !== "at the picker") {
    await waitFor(() => statSync(join(home, "big.bin"), { throwIfNoEntry: false })?.size, "the first bytes");
    await (side === "here" ? ui.press("Control+c") : kill("SIGTERM"));
  }
  await ui.waitForText(side === "there" ? "ZMODEM 上传失败: ZMODEM receiver cancelled" : "已取消 ZMODEM 上传");
  await expectPrompt();
  expect(existsSync(join(home, "typed"))).toBe(false);
});
