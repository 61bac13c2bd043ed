import { toast } from "sonner";
import { backend, type Snippet } from "@/platform";
import { upsertById } from "../collections";
import type { Slice } from "../state";

export interface SnippetsSlice {
  snippets: Snippet[];
  loadSnippets(): Promise<void>;
  saveSnippet(snippet: Snippet): Promise<void>;
  removeSnippet(snippetId: string): Promise<void>;
}

export const snippetsSlice: Slice<SnippetsSlice> = (set, get) => ({
  snippets: [],

  loadSnippets: async () => set({ snippets: await backend.listSnippets() }),

  async saveSnippet(snippet) {
    const saved = await backend.upsertSnippet(snippet);
    set(({ snippets }) => ({ snippets: upsertById(snippets, saved) }));
    get().closeSnippetModal();
    toast.success(`片段「${saved.title}」已保存`);
  },

  async removeSnippet(snippetId) {
    await backend.deleteSnippet(snippetId);
    set(({ snippets }) => ({ snippets: snippets.filter(({ id }) => id !== snippetId) }));
    toast.success("命令片段已删除");
  },
});
