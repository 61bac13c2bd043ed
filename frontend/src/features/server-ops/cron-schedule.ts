const readings = new Map([
  ["@reboot", "系统开机时执行"],
  ["@daily", "每天 00:00"],
  ["@midnight", "每天 00:00"],
  ["@hourly", "每小时整点"],
  ["0 * * * *", "每小时整点"],
  ["@weekly", "每周日 00:00"],
  ["@monthly", "每月 1 日 00:00"],
]);

/** The common schedules in words; any other as it stands. */
export function describeCronSchedule(text: string): string {
  const schedule = text.trim();
  const step = /^\*\/(\d+)(?:\s+\*){4}$/.exec(schedule);
  if (step) return `每 ${step[1]} 分钟`;
  const daily = /^(\d{1,2})\s+(\d{1,2})(?:\s+\*){3}$/.exec(schedule);
  if (daily) return `每天 ${daily[2].padStart(2, "0")}:${daily[1].padStart(2, "0")}`;
  return readings.get(schedule) ?? schedule;
}
