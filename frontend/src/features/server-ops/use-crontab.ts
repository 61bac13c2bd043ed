import { useState } from "react";
import { toast } from "sonner";
import { backend, type CrontabJob } from "@/platform";
import type { SessionRecord } from "@/store";
import { attempt, reportAs, useBusy } from "@/ui";
import { useRemoteList } from "./use-remote-list";

const reportFailedRead = reportAs("读取 crontab 失败");

/** The session's jobs, the changes that can be made to them, and the form for a new one. */
export function useCrontab(session: SessionRecord, live: boolean) {
  const { kind, sessionId } = session;
  const list = useRemoteList(session, live, backend.listCrontabJobs, reportFailedRead);
  const [saving, whileSaving] = useBusy();
  const [draft, setDraft] = useState({ schedule: "0 3 * * *", command: "", comment: "" });
  const [addingTo, setAddingTo] = useState<string | null>(null);
  if (addingTo !== null && addingTo !== sessionId) setAddingTo(null);

  // A save replaces every job of the host, so it must start from all of them, as they now are.
  const jobs = saving || list.loading ? null : list.rows;

  async function save(change: (jobs: CrontabJob[]) => CrontabJob[], success: string) {
    if (!jobs) return;
    await attempt("写入 crontab 失败", async () => {
      list.replace(await whileSaving(() => backend.saveCrontabJobs(kind, sessionId, change(jobs))));
      toast.success(success);
    });
  }

  async function add() {
    const [schedule, command, comment] = [draft.schedule.trim(), draft.command.trim(), draft.comment.trim()];
    if (!jobs || !schedule || !command) return;
    const job = { id: `cron-new-${Date.now()}`, schedule, command, comment, enabled: true };
    await save((all) => [...all, job], "已写入新定时任务（已自动备份原 crontab）");
    setDraft((last) => ({ ...last, command: "", comment: "" }));
    setAddingTo(null);
  }

  return {
    ...list,
    canSave: jobs !== null,
    adding: addingTo === sessionId,
    toggleAdding: () => setAddingTo(addingTo ? null : sessionId),
    draft,
    editDraft: (patch: Partial<typeof draft>) => setDraft({ ...draft, ...patch }),
    add,
    toggle: ({ id, enabled }: CrontabJob) =>
      save(
        (all) => all.map((job) => (job.id === id ? { ...job, enabled: !enabled } : job)),
        enabled ? "已暂停该定时任务" : "已恢复启用该定时任务",
      ),
    remove: ({ id }: CrontabJob) => save((all) => all.filter((job) => job.id !== id), "已删除该定时任务"),
  };
}

export type Crontab = ReturnType<typeof useCrontab>;
