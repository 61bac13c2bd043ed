import { Globe, HardDrive, ListChecks } from "lucide-react";
import { Button } from "@/ui";
import { typeCommand } from "../server-ops/type-command";

const diagnostics = [
  {
    label: "大文件 Top10",
    icon: HardDrive,
    command: "du -sh /* 2>/dev/null | sort -hr | head -n 10",
    sent: "已发送「大文件 Top10」排查指令",
  },
  {
    label: "检查 DNS/外网",
    icon: Globe,
    command: "getent hosts example.com || nslookup example.com; ping -c 2 -W 3 223.5.5.5 || ping -c 2 -W 3 1.1.1.1",
    sent: "已发送「检查 DNS/外网」诊断指令",
  },
  {
    label: "查看系统服务",
    icon: ListChecks,
    command: "systemctl list-units --type=service --state=running,failed --no-pager | head -n 25",
    sent: "已发送「查看系统服务」指令",
  },
];

export function DiagnosticsBar() {
  return (
    <div className="flex flex-wrap items-center gap-1.5 border-t px-3 pt-2">
      <h3 className="mr-1 font-medium text-2xs text-secondary">一键运维诊断</h3>
      {diagnostics.map(({ label, icon, command, sent }) => (
        <Button key={label} size="sm" icon={icon} title={command} onClick={() => typeCommand(command, sent)}>
          {label}
        </Button>
      ))}
    </div>
  );
}
