import { type AiSettings, type AppSettings, defaultUiSettings } from "@/platform";
import { useAppStore } from "@/store";

export const effectiveAiSettings = (settings: AppSettings): AiSettings => ({ ...defaultUiSettings.ai, ...settings.ai });

/** The same object for as long as no value in it changes. */
export const useAiSettings = () => useAppStore((state) => effectiveAiSettings(state.settings));
