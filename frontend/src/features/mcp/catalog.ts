/** The server's own catalogue file, joined with the texts that the screens show. */
import type { McpRiskLevel } from "@/platform";
import { product } from "@/product";
import { useTexts } from "@/store";
import catalog from "../../../../core/mcp/mcp_catalog.json";
import { type Bilingual, type Language, toolTexts } from "./tool-texts";

export interface McpToolMeta {
  name: string;
  risk: McpRiskLevel;
  annotations: { readOnlyHint: boolean; destructiveHint: boolean };
  title: Bilingual;
  summary: Bilingual;
  approval: Bilingual;
  docsUrl: string;
}

export const mcpServerMeta = {
  ...catalog.server,
  referenceUrl: `${product.docsBaseUrl}/mcp-reference.md`,
  securityModelUrl: `${product.docsBaseUrl}/mcp/security-model.md`,
};

export const mcpPromptMetas = catalog.prompts;

export const mcpToolMetas: McpToolMeta[] = catalog.tools.map(({ name, title, annotations }) => {
  const { titleEn, ...texts } = toolTexts[name];
  const docsUrl = `${product.docsBaseUrl}/mcp/zh/tools/${name}.md`;
  return { name, annotations, title: { zh: title, en: titleEn }, docsUrl, ...texts };
});

export const findMcpToolMeta = (name: string) => mcpToolMetas.find((tool) => tool.name === name);

export const toolTitle = (name: string, language: Language) => findMcpToolMeta(name)?.title[language] ?? name;

/** The language of the tools' titles and summaries. */
export const useToolLanguage = (): Language => (useTexts().locale === "en-US" ? "en" : "zh");

const sentences = {
  zh: { client: "AI 客户端", host: "目标主机", unknownTool: "AI（{client}）请求在 {host} 调用 {tool}：{summary}" },
  en: { client: "AI Client", host: "target host", unknownTool: "AI ({client}) requested {tool} on {host}: {summary}" },
};

/** Filled in one pass, so that a client cannot name itself "{host}" and reword the sentence. */
export function buildApprovalSentence(
  tool: string,
  client: string,
  host: string,
  summary: string,
  language: Language = "zh",
): string {
  const defaults = sentences[language];
  const values: Record<string, string> = {
    tool,
    client: client.trim() || defaults.client,
    host: host.trim() || defaults.host,
    summary: summary.trim() || tool,
  };
  const template = findMcpToolMeta(tool)?.approval[language] ?? defaults.unknownTool;
  return template.replace(/\{(\w+)\}/g, (_, name: string) => values[name]);
}

export function buildActivityTitle(tool: string, host: string, summary: string, language: Language = "zh"): string {
  const title = toolTitle(tool, language);
  const [place, detail] = [host.trim(), summary.trim()];
  const placed = language === "zh" ? `在 ${place} 上${title}` : `${title} on ${place}`;
  const base = place && place !== "local" ? placed : title;
  return detail && detail !== tool ? `${base}${language === "zh" ? "：" : ": "}${detail}` : base;
}
