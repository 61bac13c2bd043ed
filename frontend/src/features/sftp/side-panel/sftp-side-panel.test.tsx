import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { expect, test, vi } from "vitest";
import { backend } from "@/platform";
import { appStore, selectActiveSession } from "@/store";
import { SftpSidePanel } from "./sftp-side-panel";

test("the panel follows the terminal, and its local pane uploads to where that leads", async () => {
  const store = appStore.getState;
  const entries = [{ name: "a.txt", path: "/local/a.txt", isDir: false, size: 1, modifiedTs: 0 }];
  vi.spyOn(backend, "localListDir").mockResolvedValue({ path: "/local", entries });
  vi.spyOn(backend, "sftpListDir").mockImplementation(async (_kind, _id, path) => ({ path, entries: [] }));
  const upload = vi.spyOn(backend, "sftpUpload").mockResolvedValue([]);
  store().openDemoSession();
  const sessionId = selectActiveSession(store())?.sessionId ?? "";
  render(<SftpSidePanel dualMode />);

  act(() => store().setSftpTargetPath(sessionId, "/var/log"));
  await screen.findByDisplayValue("/var/log", {}, { timeout: 20_000 });
  fireEvent.click(within(screen.getByRole("region", { name: "本地目录" })).getByText("上传"));
  expect(upload).toHaveBeenCalledWith("demo", sessionId, ["/local/a.txt"], "/var/log");
}, 30_000);
