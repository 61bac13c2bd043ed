import { Settings } from "lucide-react";
import { useState } from "react";
import { type SettingsTab, useStoreFields, useTexts } from "@/store";
import { Button, Dialog, Dot, Tabs } from "@/ui";
import { settingsTabs } from "./settings-tabs";

/** Every control saves at once; the footer's button only closes the dialog. */
export function SettingsModal() {
  const { settings, settingsInitialTab, setSettingsOpen } = useStoreFields(
    "settings",
    "settingsInitialTab",
    "setSettingsOpen",
  );
  const { t, locale } = useTexts();
  // The tabs shown so far, the current one first. They stay mounted so that what was typed survives a look elsewhere.
  const [visited, setVisited] = useState([settingsInitialTab]);
  const show = (id: SettingsTab) => setVisited([id, ...visited.filter((other) => other !== id)]);
  const close = () => setSettingsOpen(false);

  const options = settingsTabs.map(({ id, icon, dot }) => {
    const tone = dot?.(settings);
    return { value: id, icon, label: t(`settings.tab.${id}`), mark: tone && <Dot tone={tone} /> };
  });
  return (
    <Dialog
      title={t("settings.title")}
      icon={Settings}
      // The English tab labels need the wider frame.
      size={locale === "en-US" ? "xl" : "lg"}
      className="h-190"
      bodyClassName="relative"
      onClose={close}
      toolbar={<Tabs label={t("nav.settings")} value={visited[0]} options={options} onChange={show} />}
      footer={
        <Button variant="primary" onClick={close}>
          完成
        </Button>
      }
    >
      {settingsTabs.map(
        ({ id, Page }) =>
          visited.includes(id) && (
            <div
              key={id}
              role="tabpanel"
              aria-label={t(`settings.tab.${id}`)}
              hidden={id !== visited[0]}
              className="absolute inset-0 space-y-4 overflow-y-auto p-5"
            >
              <Page />
            </div>
          ),
      )}
    </Dialog>
  );
}
