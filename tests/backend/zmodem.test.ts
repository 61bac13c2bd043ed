import { randomBytes } from "node:crypto";
import { chmodSync, existsSync, statSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startHeadless, startSshd, tempDir, waitFor, writeFiles } from "../support";

/** A receiver that asks for the file again and again, from the places that the first argument lists in turn. */
const WAVERING_RECEIVER = String.raw`
import os, sys, time, tty
tty.setraw(0)
def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021 if crc & 0x8000 else crc << 1) & 0xFFFF
    return crc
def header(kind, word):
    fields = bytes([kind]) + word.to_bytes(4, "little")
    return b"**\x18B" + (fields + crc16(fields).to_bytes(2, "big")).hex().encode() + b"\r\n\x11"
places = [int(place) for place in sys.argv[1].split(",")]
os.write(1, b"ready\r\n")
seen = b""
while b"\x18B00" not in seen:
    seen = seen[-8:] + os.read(0, 65536)
os.write(1, header(1, 0))
while b"*\x18C" not in seen:
    seen = seen[-8:] + os.read(0, 65536)
os.set_blocking(0, False)
for turn in range(100000):
    os.write(1, header(9, places[turn % len(places)]))
    time.sleep(0.05)
    try:
        while os.read(0, 1 << 20):
            pass
    except BlockingIOError:
        pass
`;

test.each([
  ["back and forth", "0,1"],
  ["a byte further each time", Array.from({ length: 4000 }, (_, i) => i).join(",")],
])("a receiver that asks again and again (%s) is given up in bounded time", async (_, places) => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const session = await app.connect(server);
  writeFiles(server.home, { "receiver.py": WAVERING_RECEIVER });
  const local = writeFiles(tempDir("local"), { "file.bin": randomBytes(256 * 1024) });
  const pane = await app.openPane(session);
  await pane.run("true");
  await pane.write(`python3 receiver.py ${places}\r`);
  await pane.waitForText(/^ready$/m);

  const failure = await app.failure("zmodem_send_file", { paneId: pane.id, localPath: join(local, "file.bin") });
  expect(failure).toBe("ZMODEM receiver keeps reporting errors");
});

test("a file sent keeps its permissions on the server, so that a private one stays private", async () => {
  const [server, app] = await Promise.all([startSshd(), startHeadless()]);
  const pane = await app.openPane(await app.connect(server));
  const local = writeFiles(tempDir("local"), { id_private: "key", "notes.txt": "notes" });
  chmodSync(join(local, "id_private"), 0o600);
  chmodSync(join(local, "notes.txt"), 0o644);
  await pane.run("true");
  await pane.write("rz\r");
  const names = ["id_private", "notes.txt"];
  for (const [index, name] of names.entries()) {
    const position = { index, count: names.length };
    await app.invoke("zmodem_send_file", { paneId: pane.id, localPath: join(local, name), position });
  }
  await waitFor(() => names.every((name) => existsSync(join(server.home, name))));
  expect(names.map((name) => statSync(join(server.home, name)).mode & 0o777)).toEqual([0o600, 0o644]);
});
