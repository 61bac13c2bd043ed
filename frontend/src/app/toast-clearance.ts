/**
 * Toasts stand at the bottom right, where the compose bar, the assistant's question box and the update notice have
 * their inputs, and where the assistant's command that waits for confirmation may stand. When a toast comes, the
 * toaster rises above whichever of those, marked `data-toasts-keep-off`, lies beneath it.
 */

const RIGHT = 16;
const BOTTOM = 36;
const TOAST_WIDTH = 356;
const GAP = 8;

export const toasterOffset = { right: RIGHT, bottom: `max(${BOTTOM}px, var(--toast-clearance, 0px))` };

function clearance(): number {
  const left = innerWidth - RIGHT - TOAST_WIDTH;
  let height = 0;
  for (const element of document.querySelectorAll("[data-toasts-keep-off]")) {
    const box = element.getBoundingClientRect();
    // One scrolled up out of the window would lift the toasts out of it too.
    if (box.height > 0 && box.top >= 0 && box.right > left) height = Math.max(height, innerHeight - box.top + GAP);
  }
  return height;
}

/** Sets `--toast-clearance` on the toaster's container while toasts show. The bars may still move meanwhile. */
export function followToastClearance(container: HTMLElement): () => void {
  let timer: ReturnType<typeof setInterval> | undefined;
  const update = () => container.style.setProperty("--toast-clearance", `${clearance()}px`);
  const observer = new MutationObserver(() => {
    update();
    const shown = container.querySelector("[data-sonner-toast]") !== null;
    if (shown && !timer) timer = setInterval(update, 200);
    if (!shown) {
      clearInterval(timer);
      timer = undefined;
    }
  });
  observer.observe(container, { childList: true, subtree: true });
  return () => {
    observer.disconnect();
    clearInterval(timer);
  };
}
