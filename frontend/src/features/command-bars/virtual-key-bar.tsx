import { ClipboardPaste, Keyboard } from "lucide-react";
import { type ComponentProps, useState } from "react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { appStore, isTerminalTab, selectActiveTab, type TabRecord, useAppStore } from "@/store";
import { reportAs } from "@/ui";
import { inputTargets } from "../terminal/pane-input";
import { focusPane } from "../terminal/pane-streams";
import { askBeforePasting } from "../terminal/paste";

type KeyRow = [label: string, title: string, sends?: string][];

const leadingKeys: KeyRow = [
  ["ESC", "Escape (\\x1b)", "\x1b"],
  ["TAB", "Tab 补全", "\t"],
];

const trailingKeys: KeyRow = [
  ["^C", "中断信号 SIGINT (Ctrl+C)", "\x03"],
  ["^D", "EOF / 退出 (Ctrl+D)", "\x04"],
  ["^Z", "挂起进程 (Ctrl+Z)", "\x1a"],
  ["^L", "清屏 (Ctrl+L)", "\x0c"],
  ["↑", "上方向键 / 上一条历史命令", "\x1b[A"],
  ["↓", "下方向键 / 下一条历史命令", "\x1b[B"],
  ["←", "左方向键", "\x1b[D"],
  ["→", "右方向键", "\x1b[C"],
  ["|", "管道符 |"],
  ["/", "斜杠 /"],
  ["~", "波浪号 ~"],
  ["-", "连字符 -"],
  ["_", "下划线 _"],
];

const noModifiers = { ctrl: false, alt: false };

function withModifiers(text: string, { ctrl, alt }: typeof noModifiers): string {
  const code = text.length === 1 ? text.toUpperCase().charCodeAt(0) : 0;
  const controlled = ctrl && code >= 64 && code <= 95 ? String.fromCharCode(code - 64) : text;
  return alt ? `\x1b${controlled}` : controlled;
}

function Key(props: ComponentProps<"button">) {
  return (
    <button
      type="button"
      onPointerDown={(event) => event.preventDefault()}
      className="flex h-7 min-w-8.5 shrink-0 items-center justify-center gap-1 rounded-md border bg-elevated px-2 font-mono-code text-2xs text-secondary last:text-accent active:bg-hover aria-pressed:bg-accent aria-pressed:font-semibold aria-pressed:text-accent-fg"
      {...props}
    />
  );
}

function KeyBar({ tab, onClose }: { tab: TabRecord; onClose: () => void }) {
  const [armed, setArmed] = useState(noModifiers);

  function send(text: string) {
    const targets = inputTargets(tab, tab.activePaneId);
    if (targets.length === 0) return void toast.warning("当前终端窗格已锁定输入，请先解锁 (Alt+L)");
    setArmed(noModifiers);
    appStore.getState().writeToPanes(targets, withModifiers(text, armed)).catch(reportAs("发送失败"));
    focusPane(tab.activePaneId);
  }

  async function paste() {
    const text = await backend.readText().catch(() => void toast.error("读取剪贴板失败"));
    if (text && !askBeforePasting(tab.activePaneId, text)) send(text);
  }

  const keys = (row: KeyRow) =>
    row.map(([label, title, sends = label]) => (
      <Key key={label} title={title} onClick={() => send(sends)}>
        {label}
      </Key>
    ));

  return (
    <div
      role="toolbar"
      aria-label="触控虚拟键盘"
      className="no-scrollbar flex h-9 shrink-0 items-center gap-1 overflow-x-auto border-t bg-surface px-2"
    >
      <Key title="隐藏触控虚拟键盘栏" onClick={onClose}>
        <Keyboard size={14} />
      </Key>
      {keys(leadingKeys)}
      <Key
        title="切换粘滞 CTRL 修饰键"
        aria-pressed={armed.ctrl}
        onClick={() => setArmed({ ...armed, ctrl: !armed.ctrl })}
      >
        CTRL
      </Key>
      <Key title="切换粘滞 ALT 修饰键" aria-pressed={armed.alt} onClick={() => setArmed({ ...armed, alt: !armed.alt })}>
        ALT
      </Key>
      {keys(trailingKeys)}
      <Key title="从系统剪贴板粘贴" onClick={paste}>
        <ClipboardPaste size={13} />
        粘贴
      </Key>
    </div>
  );
}

/** The terminal keys that a touch keyboard lacks. */
export function VirtualKeyBar({ onClose }: { onClose: () => void }) {
  const tab = useAppStore(selectActiveTab);
  return tab && isTerminalTab(tab) ? <KeyBar tab={tab} onClose={onClose} /> : null;
}
