import { ShieldCheck } from "lucide-react";
import { send } from "./chat";

const quickPrompts = [
  "排查当前服务器磁盘占用 Top 10 目录与大文件",
  "检查 Nginx 502 错误并统计最近 10 分钟 Top 10 来源 IP",
  "查看占用内存和 CPU 最高的 Docker 容器并清理悬空镜像",
  "查看所有 failed 状态的 systemd 服务及其最近错误日志",
];

/** Stands in for a conversation that has not begun. */
export function Introduction() {
  return (
    <>
      <div className="space-y-1.5 rounded-lg border border-violet/30 bg-violet/10 p-3">
        <h3 className="flex items-center gap-1.5 font-semibold text-violet text-xs">
          <ShieldCheck size={14} />
          安全内嵌 AI 终端助手（BYOK）
        </h3>
        <p className="text-2xs text-secondary leading-relaxed">
          用自然语言生成命令，或一键诊断抓取到的报错；请求先脱敏凭据再由后端发出，生成的命令均标注风险等级。
        </p>
      </div>
      <div className="space-y-1.5">
        <h3 className="font-medium text-2xs text-muted">快捷运维场景</h3>
        {quickPrompts.map((prompt) => (
          <button
            key={prompt}
            type="button"
            onClick={() => send(prompt)}
            className="block w-full rounded-md border px-2.5 py-2 text-left text-secondary text-xs leading-relaxed transition-colors hover:border-violet/40 hover:bg-hover hover:text-primary"
          >
            {prompt}
          </button>
        ))}
      </div>
    </>
  );
}
