import { toast } from "sonner";
import { isTypeable } from "@/lib/shell";
import { appStore } from "@/store";

/** Runs a command line in the active pane, and says `sent` when the pane took it. */
export async function typeCommand(command: string, sent: string): Promise<void> {
  if (!isTypeable(command)) toast.error("命令包含控制字符，已拒绝发送到终端");
  else if (await appStore.getState().sendCommandToScope(command, "pane", true)) toast.success(sent);
}
