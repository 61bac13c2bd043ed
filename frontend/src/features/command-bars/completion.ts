import type { Snippet } from "@/platform";

export interface CompletionEntry {
  cmd: string;
  source: "历史" | "片段" | "常用";
  hint: string;
}

const builtinQuickCommands = [
  ["df -hT", "查看磁盘分区使用率"],
  ["free -h", "查看内存与 Swap 占用"],
  ["ss -tulnp", "查看所有 TCP/UDP 监听端口及进程"],
  ["ps aux --sort=-%mem | head -n 15", "内存占用 Top 15 进程"],
  ["ps aux --sort=-%cpu | head -n 15", "CPU 占用 Top 15 进程"],
  ["systemctl --failed --no-pager", "查看异常 systemd 服务"],
  ["journalctl -xe --no-pager | tail -n 80", "查看系统最近错误日志"],
  ["docker ps -a", "列出全部 Docker 容器"],
  ["docker stats --no-stream", "查看 Docker 容器实时资源占用"],
  ["du -xh --max-depth=2 . 2>/dev/null | sort -hr | head -n 15", "当前目录大文件排行"],
  ["tail -f /var/log/nginx/error.log", "实时追踪 Nginx 错误日志"],
  ["nginx -t && nginx -s reload", "校验并平滑重载 Nginx 配置"],
  ["lsof -i :8080", "查看端口占用进程"],
  ["netstat -anp | grep ESTABLISHED | wc -l", "统计活跃 TCP 连接数"],
  ["uptime && uname -a", "查看运行时间、负载与内核版本"],
];

/** Completions for a one-line draft. The limits are running totals, so a source fills what the earlier ones left. */
export function findCompletions(draft: string, history: string[], snippets: Snippet[]): CompletionEntry[] {
  const typed = draft.trim();
  const query = typed.toLowerCase();
  if (!query || draft.includes("\n")) return [];
  const entries: CompletionEntry[] = [];

  function add(source: CompletionEntry["source"], upTo: number, candidates: string[][]) {
    for (const [cmd, hint = ""] of candidates) {
      if (entries.length >= upTo) return;
      const matches = cmd.toLowerCase().includes(query) || hint.toLowerCase().includes(query);
      if (matches && !entries.some((entry) => entry.cmd === cmd)) entries.push({ cmd, source, hint });
    }
  }

  add(
    "历史",
    4,
    history.filter((cmd) => cmd !== typed).map((cmd) => [cmd]),
  );
  add(
    "片段",
    7,
    snippets.map(({ command, title }) => [command, title]),
  );
  add("常用", 9, builtinQuickCommands);
  return entries;
}
