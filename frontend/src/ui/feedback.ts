/** Actions that tell the user how they ended. */
import { toast } from "sonner";
import { backend, type FileFilter } from "../platform";

/** Shows "`failure`: error". A `failure` that ends in a full-width colon keeps that one. */
export function toastError(failure: string, error: unknown): void {
  toast.error(`${failure}${failure.endsWith("：") ? "" : ": "}${String(error)}`);
}

/** An error's text without the name of its class. */
export const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** For errors that are already worded for the user. */
export const toastMessage = (error: unknown) => void toast.error(errorMessage(error));

/** `toastError` as a rejection handler. */
export const reportAs = (failure: string) => (error: unknown) => toastError(failure, error);

/** Runs `action` and turns its failure into an error toast. Never rejects; true when the action went through. */
export async function attempt(failure: string, action: () => unknown): Promise<boolean> {
  try {
    await action();
    return true;
  } catch (error) {
    toastError(failure, error);
    return false;
  }
}

/** Opens a web address in the user's browser. */
export const openLink = (url: string) => attempt("打开链接失败", () => backend.openUrl(url));

/** Copies a text, which may still be on its way, and says so. */
export function copyWithToast(text: string | Promise<string>, success: string, failure = "复制失败"): Promise<boolean> {
  return attempt(failure, async () => {
    await backend.copyText(await text);
    toast.success(success);
  });
}

export interface SaveTextOptions {
  fileName: string;
  filters?: FileFilter[];
  /** Shown as "`success` → path". */
  success: string;
  failure: string;
}

/** Asks where to save a text and says where it went. A cancelled dialog says nothing. */
export function saveWithToast(
  text: string | Promise<string>,
  { fileName, filters, success, failure }: SaveTextOptions,
): Promise<boolean> {
  return attempt(failure, async () => {
    const path = await backend.saveTextWithPicker(fileName, await text, filters);
    if (path) toast.success(`${success} → ${path}`);
  });
}
