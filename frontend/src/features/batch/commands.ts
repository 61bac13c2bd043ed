import { isDangerousCommand } from "../command-bars/dangerous-command";

export const firstCommand = "hostname && uptime && df -h /";

export const commandTemplates = [
  { label: "系统健康巡检", command: "hostname && uptime && free -h && df -h /" },
  { label: "磁盘高水位 (>80%)", command: "df -hP | awk 'NR==1 || int($5)>=80'" },
  { label: "异常 Systemd 服务", command: "systemctl --failed --no-pager || true" },
  {
    label: "Docker 运行容器",
    command: "docker ps --format 'table {{.Names}}\\t{{.Status}}\\t{{.Ports}}' 2>/dev/null || echo 'no docker'",
  },
  { label: "监听端口清单", command: "ss -tulnp 2>/dev/null | head -n 30" },
  { label: "内核与系统版本", command: "uname -a && (cat /etc/os-release 2>/dev/null | grep PRETTY_NAME || true)" },
];

/** Flushing the firewall can lock the user out of every host at once. */
export const needsConfirmation = (command: string) => isDangerousCommand(command) || /\biptables\s+-F\b/i.test(command);
