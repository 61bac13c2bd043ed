import { Pause, Play, SquareTerminal, Trash2 } from "lucide-react";
import { containsText } from "@/lib/search";
import type { CrontabJob } from "@/platform";
import { Badge } from "@/ui";
import { CronForm } from "./cron-form";
import { describeCronSchedule } from "./cron-schedule";
import { Row, RowButton, Rows } from "./rows";
import { typeCommand } from "./type-command";
import type { Crontab } from "./use-crontab";

function JobRow({ job, crontab: { canSave, toggle, remove } }: { job: CrontabJob; crontab: Crontab }) {
  const { schedule, command, comment, enabled } = job;
  const summary = describeCronSchedule(schedule) + (comment && ` · ${comment}`);
  return (
    <Row
      mono
      faded={!enabled}
      heading={
        <>
          <Badge tone="accent" className="font-mono-code">
            {schedule}
          </Badge>
          <span title={summary} className="truncate text-secondary">
            {summary}
          </span>
        </>
      }
      detail={command}
    >
      <RowButton
        icon={enabled ? Pause : Play}
        label={enabled ? "暂停此定时任务" : "启用此定时任务"}
        disabled={!canSave}
        onClick={() => toggle(job)}
      />
      <RowButton
        icon={SquareTerminal}
        label="在终端立即执行一次"
        onClick={() => typeCommand(command, "已在当前终端立即试跑该任务命令")}
      />
      <RowButton icon={Trash2} tone="danger" label="删除定时任务" disabled={!canSave} onClick={() => remove(job)} />
    </Row>
  );
}

export function CronList({ crontab, filter }: { crontab: Crontab; filter: string }) {
  const shown = crontab.rows?.filter(({ command, comment }) => containsText(filter, command, comment));
  return (
    <>
      {crontab.adding && <CronForm crontab={crontab} />}
      <Rows
        list={crontab}
        whileLoading="正在读取服务器 Crontab..."
        whenEmpty="当前用户暂无定时任务，点击上方「+ 新增」创建"
      >
        {shown?.map((job) => (
          <JobRow key={job.id} job={job} crontab={crontab} />
        ))}
      </Rows>
    </>
  );
}
