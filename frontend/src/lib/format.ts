/** Short display texts for sizes, speeds and times. */

const SIZE_UNITS = ["B", "KB", "MB", "GB", "TB"];

export function formatBytes(count: number, decimals = 1): string {
  if (!Number.isFinite(count) || count <= 0) return "0 B";
  let unit = 0;
  while (unit < SIZE_UNITS.length - 1 && count >= 1024 ** (unit + 1)) unit++;
  return `${(count / 1024 ** unit).toFixed(unit === 0 ? 0 : decimals)} ${SIZE_UNITS[unit]}`;
}

export const formatKilobytes = (kilobytes: number, decimals = 1) => formatBytes(kilobytes * 1024, decimals);

export const formatSpeed = (bytesPerSecond: number) => `${formatBytes(bytesPerSecond)}/s`;

/** The two largest units: "19d 7h", "1h 0m", "5m". */
export function formatUptime(seconds: number | null | undefined): string {
  if (!seconds || seconds < 0) return "0m";
  const days = Math.floor(seconds / 86_400);
  const hours = Math.floor((seconds % 86_400) / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  if (days > 0) return `${days}d ${hours}h`;
  return hours > 0 ? `${hours}h ${minutes}m` : `${minutes}m`;
}

export const twoDigits = (value: number) => String(value).padStart(2, "0");

/** Local "MM-DD hh:mm", or "-" for no time. */
export function formatUnixTime(seconds: number | null | undefined): string {
  if (!seconds) return "-";
  const time = new Date(seconds * 1000);
  const day = `${twoDigits(time.getMonth() + 1)}-${twoDigits(time.getDate())}`;
  return `${day} ${twoDigits(time.getHours())}:${twoDigits(time.getMinutes())}`;
}

/** Today in UTC as "YYYY-MM-DD", for the names of exported files. */
export const todayStamp = () => new Date().toISOString().slice(0, 10);
