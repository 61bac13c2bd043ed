import type { DemoCommands } from "../../demo-seam";
import type { AiChatRequest, AiSettings } from "../../records";
import { defaultUiSettings } from "../../settings-defaults";
import { storedSettings } from "./storage";

const diagnosis = {
  lead: "【Demo 离线诊断】根据终端上下文，常见根因是上游服务进程未启动或监听端口拒绝连接。建议按以下顺序排查（已开启自动脱敏）：",
  commands: [
    "systemctl status nginx --no-pager",
    "ss -tulnp | grep -E ':(80|443|8080)\\b'",
    "tail -n 80 /var/log/nginx/error.log",
  ],
};

const diskUsage = {
  lead: "【Demo 助手】查看各挂载点使用率并定位前 10 大目录：",
  commands: ["df -hT", "du -xh --max-depth=2 /var 2>/dev/null | sort -hr | head -n 10"],
};

const healthCheck = {
  lead: "【Demo 离线模式】桌面客户端通过内置安全代理连接 DeepSeek、通义千问、OpenAI 或本地 Ollama，并自动脱敏终端凭证。下面是一条常用系统健康检查命令：",
  commands: ["uptime && free -h && df -h /"],
};

function answerTo({ mode, prompt }: AiChatRequest) {
  if (mode === "explain" || /报错|error|502/i.test(prompt)) return diagnosis;
  return /磁盘|disk|空间/i.test(prompt) ? diskUsage : healthCheck;
}

/** The stored block with its gaps filled, and nothing else: a field that the page does not know is dropped. */
function aiBlockOf(stored: Partial<AiSettings> | undefined, hasApiKey: boolean): AiSettings {
  const defaults = defaultUiSettings.ai;
  return {
    provider: stored?.provider ?? defaults.provider,
    baseUrl: stored?.baseUrl ?? defaults.baseUrl,
    model: stored?.model ?? defaults.model,
    hasApiKey,
    temperature: stored?.temperature ?? defaults.temperature,
    maxTokens: stored?.maxTokens ?? defaults.maxTokens,
    redactContext: stored?.redactContext ?? defaults.redactContext,
  };
}

/** The AI assistant offline: three prepared answers, and a key that is noted but never kept. */
export const assistantCommands: DemoCommands = {
  ai_chat({ req }) {
    const { lead, commands } = answerTo(req);
    return {
      reply: [lead, "", "```bash", ...commands, "```"].join("\n"),
      model: "demo-sandbox",
      provider: "demo",
      commands: commands.map((command) => ({ command, riskLevel: "low" as const, riskReasons: [] })),
      redactedSecretCount: 0,
      durationMs: 12,
    };
  },

  set_ai_api_key({ apiKey }) {
    return storedSettings.update({ ai: aiBlockOf(storedSettings.read().ai, Boolean(apiKey?.trim())) });
  },
};
