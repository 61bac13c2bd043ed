import { defaultUiSettings } from "@/platform";

export interface ProviderPreset {
  value: string;
  label: string;
  /** What choosing the preset fills in. */
  fields?: { baseUrl: string; model: string };
}

const preset = (value: string, label: string, baseUrl: string, model: string) => ({
  value,
  label,
  fields: { baseUrl, model },
});

export const providerPresets: ProviderPreset[] = [
  preset("deepseek", "DeepSeek", defaultUiSettings.ai.baseUrl, defaultUiSettings.ai.model),
  preset("dashscope", "通义千问 (DashScope)", "https://dashscope.aliyuncs.com/compatible-mode/v1", "qwen-plus"),
  preset("zhipu", "智谱 GLM", "https://open.bigmodel.cn/api/paas/v4", "glm-4-plus"),
  preset("moonshot", "Kimi (Moonshot)", "https://api.moonshot.cn/v1", "moonshot-v1-8k"),
  preset("openai", "OpenAI", "https://api.openai.com/v1", "gpt-4o-mini"),
  preset("anthropic", "Anthropic Claude (原生)", "https://api.anthropic.com/v1", "claude-sonnet-4-20250514"),
  preset("gemini", "Google Gemini (原生)", "https://generativelanguage.googleapis.com/v1beta", "gemini-2.5-flash"),
  preset("ollama", "Ollama 本地模型", "http://127.0.0.1:11434/v1", "qwen2.5-coder:7b"),
  { value: "custom", label: "自定义 OpenAI 兼容" },
];
