import type { AuthPromptRequest, HostKeyPrompt, McpApprovalPrompt } from "@/platform";
import type { Slice } from "../state";

/**
 * Questions that the back end waits on. Each kind has a queue whose first prompt is the one shown;
 * its dialog answers the back end and then shifts it (by id, or the first without one).
 */
export interface PromptsSlice {
  hostKeyPrompt: HostKeyPrompt | null;
  hostKeyQueue: HostKeyPrompt[];
  authPrompt: AuthPromptRequest | null;
  authPromptQueue: AuthPromptRequest[];
  mcpApprovalPrompt: McpApprovalPrompt | null;
  mcpApprovalQueue: McpApprovalPrompt[];
  enqueueHostKeyPrompt(prompt: HostKeyPrompt): void;
  shiftHostKeyPrompt(promptId?: string): void;
  enqueueAuthPrompt(prompt: AuthPromptRequest): void;
  shiftAuthPrompt(promptId?: string): void;
  enqueueMcpApprovalPrompt(prompt: McpApprovalPrompt): void;
  shiftMcpApprovalPrompt(promptId?: string): void;
}

function enqueued<T extends { promptId: string }>(queue: T[], prompt: T): T[] {
  return queue.some(({ promptId }) => promptId === prompt.promptId) ? queue : [...queue, prompt];
}

function shifted<T extends { promptId: string }>(queue: T[], promptId?: string): T[] {
  return promptId ? queue.filter((prompt) => prompt.promptId !== promptId) : queue.slice(1);
}

const hostKeys = (queue: HostKeyPrompt[]) => ({ hostKeyQueue: queue, hostKeyPrompt: queue.at(0) ?? null });
const logins = (queue: AuthPromptRequest[]) => ({ authPromptQueue: queue, authPrompt: queue.at(0) ?? null });
const approvals = (queue: McpApprovalPrompt[]) => ({ mcpApprovalQueue: queue, mcpApprovalPrompt: queue.at(0) ?? null });

export const promptsSlice: Slice<PromptsSlice> = (set) => ({
  ...hostKeys([]),
  ...logins([]),
  ...approvals([]),
  enqueueHostKeyPrompt: (prompt) => set((state) => hostKeys(enqueued(state.hostKeyQueue, prompt))),
  shiftHostKeyPrompt: (promptId) => set((state) => hostKeys(shifted(state.hostKeyQueue, promptId))),
  enqueueAuthPrompt: (prompt) => set((state) => logins(enqueued(state.authPromptQueue, prompt))),
  shiftAuthPrompt: (promptId) => set((state) => logins(shifted(state.authPromptQueue, promptId))),
  enqueueMcpApprovalPrompt: (prompt) => set((state) => approvals(enqueued(state.mcpApprovalQueue, prompt))),
  shiftMcpApprovalPrompt: (promptId) => set((state) => approvals(shifted(state.mcpApprovalQueue, promptId))),
});
