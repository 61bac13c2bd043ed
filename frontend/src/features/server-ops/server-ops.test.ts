import { act, renderHook } from "@testing-library/react";
import { expect, test, vi } from "vitest";
import { backend, type CrontabJob } from "@/platform";
import type { SessionRecord } from "@/store";
import { describeCronSchedule } from "./cron-schedule";
import { containerLogsCommand, journalCommand } from "./terminal-commands";
import { useCrontab } from "./use-crontab";

test("schedules are put in words where that is simple", () => {
  const schedules = ["*/15  * * * *", "5 4 * * *", "0 0 * * *", "0 * * * *", " @reboot ", "0 3 * * 1", "@yearly"];
  const readings = ["每 15 分钟", "每天 04:05", "每天 00:00", "每小时整点", "系统开机时执行", "0 3 * * 1", "@yearly"];
  expect(schedules.map(describeCronSchedule)).toEqual(readings);
});

test("a name from the host stays one operand", () => {
  expect(containerLogsCommand("--help")).toBe("docker logs -f --tail 100 -- '--help'");
  expect(journalCommand("a'; id\\x2d.service")).toBe("journalctl -u 'a'\\''; id\\x2d.service' -n 100 -f");
});

test("a crontab is saved only from this session's own list", async () => {
  const answers = new Map<string, (jobs: CrontabJob[]) => void>();
  vi.spyOn(backend, "listCrontabJobs").mockImplementation(
    (_kind, id) => new Promise((resolve) => answers.set(id, resolve)),
  );
  const save = vi.spyOn(backend, "saveCrontabJobs").mockResolvedValue([]);
  const job = (command: string) => ({ id: "cron-0", schedule: "@daily", command, comment: "", enabled: true });
  const { result, rerender } = renderHook(
    (sessionId) => useCrontab({ kind: "ssh", sessionId } as SessionRecord, true),
    {
      initialProps: "first",
    },
  );
  act(() => result.current.editDraft({ command: "new" }));

  rerender("second");
  await act(async () => answers.get("first")?.([job("of the first")]));
  await act(() => result.current.add());
  expect(save).not.toHaveBeenCalled();

  await act(async () => answers.get("second")?.([job("of the second")]));
  await act(() => result.current.add());
  expect(save.mock.calls).toMatchObject([["ssh", "second", [{ command: "of the second" }, { command: "new" }]]]);
});
