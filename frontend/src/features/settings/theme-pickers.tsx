import { terminalThemes, uiThemes } from "@/lib/themes";
import { Button, Dot, FieldGroup } from "@/ui";
import { useSettings } from "./use-settings";

export function ThemePickers() {
  const { settings, changeSettings } = useSettings();
  return (
    <>
      <FieldGroup label="工作台界面主题">
        <div className="grid gap-2 sm:grid-cols-3">
          {uiThemes.map(({ id, label, dot }) => (
            <Button key={id} pressed={id === settings.theme} onClick={() => changeSettings({ theme: id })}>
              <Dot color={dot} />
              {label}
            </Button>
          ))}
        </div>
      </FieldGroup>
      <FieldGroup label="终端配色方案 (xterm.js)">
        <div className="grid grid-cols-2 gap-2 sm:grid-cols-4">
          {Object.entries(terminalThemes).map(([id, { label, theme }]) => (
            <Button
              key={id}
              pressed={id === settings.terminalTheme}
              onClick={() => changeSettings({ terminalTheme: id })}
            >
              <span className="grow truncate text-left">{label}</span>
              <span
                aria-hidden
                style={{ background: theme.background, color: theme.cursor }}
                className="rounded border border-strong px-1 font-mono-code text-[10px]"
              >
                {">_"}
              </span>
            </Button>
          ))}
        </div>
      </FieldGroup>
    </>
  );
}
