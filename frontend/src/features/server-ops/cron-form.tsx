import { Button, TextField } from "@/ui";
import type { Crontab } from "./use-crontab";

const presets = { 每5分: "*/5 * * * *", 每小时: "0 * * * *", 每天3点: "0 3 * * *", 开机: "@reboot" };

export function CronForm({ crontab: { draft, editDraft, add, canSave } }: { crontab: Crontab }) {
  const bind = (key: keyof typeof draft) => ({
    compact: true,
    hideLabel: true,
    value: draft[key],
    onChange: (text: string) => editDraft({ [key]: text }),
  });
  return (
    <form
      className="space-y-1 rounded-md border bg-surface p-1.5"
      onSubmit={(event) => {
        event.preventDefault();
        void add();
      }}
    >
      <div className="flex items-center gap-1">
        <TextField mono label="执行周期" placeholder="0 3 * * *" className="grow" {...bind("schedule")} />
        {Object.entries(presets).map(([label, schedule]) => (
          <Button key={label} size="sm" pressed={draft.schedule === schedule} onClick={() => editDraft({ schedule })}>
            {label}
          </Button>
        ))}
      </div>
      <TextField mono autoFocus label="执行命令" placeholder="执行命令，如 /opt/backup.sh" {...bind("command")} />
      <TextField
        label="任务备注"
        placeholder="任务备注（可选）"
        trailing={
          <Button type="submit" size="compact" variant="primary" disabled={!canSave}>
            保存
          </Button>
        }
        {...bind("comment")}
      />
    </form>
  );
}
