import { appStore } from "@/store";
import { toastError } from "@/ui";

export const log = (operation: string, detail: string, ok = true) =>
  appStore.getState().pushSftpLog({ operation, detail, ok });

/** `attempt`, with the failure in the operation log as well. */
export async function attemptLogged(operation: string, failure: string, action: () => Promise<unknown>) {
  try {
    await action();
    return true;
  } catch (error) {
    log(operation, String(error), false);
    toastError(failure, error);
    return false;
  }
}
