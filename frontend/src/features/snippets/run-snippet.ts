import { toast } from "sonner";
import { extractTemplateVariables } from "@/lib/template";
import type { Snippet } from "@/platform";
import { appStore, type SendScope } from "@/store";
import { attempt } from "@/ui";

/** Opens the variable prompt for a snippet that needs one. True when it did. */
export function askForVariables(snippet: Snippet, scope: SendScope): boolean {
  const needed = extractTemplateVariables(snippet.command).length > 0;
  if (needed) appStore.getState().setSnippetVarPrompt({ snippet, scope });
  return needed;
}

/** Says `success` once the text has reached a pane, or why a write failed. False after such a failure. */
export function reportSending(reachedPane: Promise<boolean>, success?: string): Promise<boolean> {
  return attempt("发送失败", async () => (await reachedPane) && success && toast.success(success));
}
