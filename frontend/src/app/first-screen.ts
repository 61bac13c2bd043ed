import { backend, forgetEarlyAnswers, isNativeRuntime, readWindowMode } from "@/platform";
import { appStore } from "@/store";
import { preloadLocalShells } from "./chrome/session-buttons";
import { narrowFontStacks } from "./installed-fonts";
import { screens } from "./screens";

/** A back end slower than this gets the window drawn without its answers, which fill it in as they come. */
const longestWaitMs = 500;

async function loadUnreadFeedbackCount() {
  if (!isNativeRuntime() || !(await backend.getMakerAccount()).loggedIn) return;
  appStore.getState().setFeedbackUnreadCount((await backend.listMyFeedbacks()).unread_count ?? 0);
}

/** The screens that the first render of the window mounts; the page asks for their code early (vite.config.ts). */
function firstScreens() {
  if (readWindowMode().standalone) return [screens.SftpWorkspace];
  return [screens.HostInventoryPanel, screens.PrivacyConsentModal, screens.OnboardingModal, screens.UpdatePrompt];
}

/**
 * Starts the store's bootstrap, fetches the code of the screens that the window shows first and narrows the font
 * stacks, and resolves once all three are done: drawn before, the window would be drawn again as each arrived.
 */
export function prepareFirstScreen(): Promise<void> {
  const bootstrap = appStore.getState().bootstrap();
  bootstrap.then(loadUnreadFeedbackCount).catch(() => {});
  const ready = Promise.allSettled([
    bootstrap,
    narrowFontStacks(["--font-sans", "--font-mono"], backend.drawnFontFamilies),
    preloadLocalShells(),
    ...firstScreens().map((screen) => screen.preload()),
  ]);
  const waited = new Promise<void>((resolve) => setTimeout(resolve, longestWaitMs));
  return Promise.race([ready.then(() => undefined), waited]).finally(forgetEarlyAnswers);
}
