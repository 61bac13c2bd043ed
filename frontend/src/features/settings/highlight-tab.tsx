import { Checkbox } from "@/ui";
import { HighlightRulesSection } from "./highlight-rules-section";
import { useSettings } from "./use-settings";

const switches = [
  ["copyOnSelect", "选中文本自动复制 (Copy on Select)"],
  ["selectionToolbarEnabled", "选中文本弹出快捷浮条 (复制 / AI 解释 / 查找 / 存为片段)"],
  ["pasteConfirmMultiline", "多行粘贴安全弹窗确认"],
  ["rightClickPaste", "终端右键快捷复制/粘贴"],
  ["highlightEnabled", "开启终端关键字实时高亮"],
  ["composeBarOpen", "显示命令行编排栏 (Alt+C)"],
  ["quickCommandBarOpen", "显示快捷命令栏 (Alt+Q)"],
  ["autoFollowCwd", "终端 cd 自动同步 SFTP 目录"],
  ["autoReconnect", "SSH 意外断线自动重连 (最多 3 次退避重试)"],
] as const;

export function HighlightTab() {
  const { bindSwitch } = useSettings();
  return (
    <>
      <div className="grid gap-3 sm:grid-cols-2">
        {switches.map(([key, label]) => (
          <Checkbox key={key} label={label} {...bindSwitch(key)} />
        ))}
      </div>
      <HighlightRulesSection />
    </>
  );
}
