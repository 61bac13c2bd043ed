import type { AppSettings } from "@/platform";
import { useStoreFields } from "@/store";

type SwitchKey = { [Key in keyof AppSettings]: AppSettings[Key] extends boolean ? Key : never }[keyof AppSettings];

/** The settings, and bindings that make a control show one key and save it on every change. */
export function useSettings() {
  const { settings, changeSettings } = useStoreFields("settings", "changeSettings");
  const bind = <Key extends keyof AppSettings>(key: Key) => ({
    value: settings[key],
    onChange: (value: AppSettings[Key]) => void changeSettings({ [key]: value }),
  });
  const bindSwitch = (key: SwitchKey) => ({ checked: settings[key], onChange: bind(key).onChange });
  return { settings, changeSettings, bind, bindSwitch };
}
