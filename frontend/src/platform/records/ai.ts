import type { McpRiskLevel } from "./mcp";

export interface AiSettings {
  provider: string;
  baseUrl: string;
  model: string;
  hasApiKey: boolean;
  temperature: number;
  maxTokens: number;
  redactContext: boolean;
}

export interface AiChatMessage {
  role: "user" | "assistant";
  content: string;
}

export interface AiChatRequest {
  mode?: "chat" | "explain" | "generate";
  prompt: string;
  terminalContext?: string | null;
  hostLabel?: string | null;
  osHint?: string | null;
  history?: AiChatMessage[];
}

export interface AiCommandSuggestion {
  command: string;
  riskLevel: McpRiskLevel;
  riskReasons: string[];
}

export interface AiChatReply {
  reply: string;
  model: string;
  provider: string;
  commands: AiCommandSuggestion[];
  redactedSecretCount: number;
  durationMs: number;
}

export interface AiStreamChunk {
  streamId: string;
  delta: string;
}
