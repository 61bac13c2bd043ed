import {
  ArrowLeftRight,
  CircleDot,
  Download,
  Eraser,
  Highlighter,
  Lock,
  LockOpen,
  RotateCw,
  Search,
} from "lucide-react";
import { useReducer } from "react";
import { appStore, type PaneLeaf, supportsSftp, useAppStore } from "@/store";
import { cx, IconButton, scrollSideways } from "@/ui";
import { normalizeEncoding } from "../output/encoding";
import { changePaneEncoding, clearPaneScreen } from "../pane-actions";
import { exportPaneLog, togglePaneAuditRecording } from "../pane-log";
import { focusPane, paneStreams } from "../pane-streams";
import type { PaneSearch } from "./use-pane-search";

const encodings = ["UTF-8", "GB18030", "GBK", "Big5"];

/** Encoding and capture live in the pane's stream, outside React: a control that changes them renders itself again. */
const useRenderAgain = () => useReducer((count: number) => count + 1, 0)[1];

function EncodingSelect({ leaf: { paneId, sessionId } }: { leaf: PaneLeaf }) {
  const renderAgain = useRenderAgain();
  const sessionEncoding = useAppStore((state) => normalizeEncoding(state.sessions[sessionId]?.encoding));
  return (
    <select
      title="切换终端字符编码（支持老旧网络设备/国产系统 GBK/GB18030/Big5）"
      value={paneStreams.get(paneId)?.output.encoding ?? sessionEncoding}
      onChange={({ target }) => {
        changePaneEncoding(paneId, target.value);
        renderAgain();
        focusPane(paneId);
      }}
      className="h-5 shrink-0 cursor-pointer appearance-none rounded-md bg-surface px-1 font-mono-code text-[10px] text-secondary [text-align-last:center] hover:bg-hover"
    >
      {encodings.map((label) => (
        <option key={label} value={label.toLowerCase()}>
          {label}
        </option>
      ))}
    </select>
  );
}

function AuditControls({ leaf: { paneId, title } }: { leaf: PaneLeaf }) {
  const renderAgain = useRenderAgain();
  const audit = paneStreams.get(paneId)?.output.audit;
  return (
    <>
      <button
        type="button"
        title={audit?.capturing ? "停止会话审计日志录制" : "开启会话审计日志录制 (Rec)"}
        aria-pressed={Boolean(audit?.capturing)}
        onClick={() => {
          void togglePaneAuditRecording(paneId, title);
          renderAgain();
        }}
        className="flex h-5 shrink-0 items-center gap-0.5 rounded-md px-1 font-mono-code text-[10px] text-secondary hover:bg-hover aria-pressed:bg-danger/10 aria-pressed:text-danger"
      >
        <CircleDot size={11} />
        Rec
      </button>
      {audit?.hasText && (
        <IconButton
          size="xs"
          icon={Download}
          label="导出会话审计日志 (.log)"
          onClick={() => exportPaneLog(paneId, title)}
        />
      )}
    </>
  );
}

interface PaneToolsProps {
  tabId: string;
  leaf: PaneLeaf;
  locked: boolean;
  search: PaneSearch;
}

/** The header's controls that act on the terminal. In a narrow pane they scroll, and leave room for the layout's. */
export function PaneTools({ tabId, leaf, locked, search }: PaneToolsProps) {
  const { paneId, sessionId, kind } = leaf;
  const { openSftpTab, togglePaneLock, toggleSetting, reconnectPane } = appStore.getState();
  const highlighting = useAppStore((state) => state.settings.highlightEnabled);
  const hasSftp = useAppStore((state) => supportsSftp({ kind, protocol: state.sessions[sessionId]?.protocol }));
  const connecting = leaf.status === "connecting";
  return (
    <div onWheel={scrollSideways} className="no-scrollbar ml-auto flex min-w-0 items-center overflow-x-auto">
      {kind !== "local" && <EncodingSelect leaf={leaf} />}
      {hasSftp && (
        <IconButton
          size="xs"
          icon={ArrowLeftRight}
          label="打开 SFTP 双栏文件传输 (Alt+F)"
          onClick={() => openSftpTab(sessionId)}
        />
      )}
      <IconButton
        size="xs"
        icon={locked ? Lock : LockOpen}
        tone="danger"
        pressed={locked}
        label={locked ? "解除输入锁定 (Alt+L)" : "锁定终端输入，防止误操作 (Alt+L)"}
        onClick={() => togglePaneLock(paneId)}
      />
      <IconButton
        size="xs"
        icon={Highlighter}
        pressed={highlighting}
        label={highlighting ? "关闭关键字高亮" : "开启关键字高亮"}
        onClick={() => toggleSetting("highlightEnabled")}
      />
      <AuditControls leaf={leaf} />
      <IconButton size="xs" icon={Eraser} label="清屏并清空缓冲" onClick={() => clearPaneScreen(paneId)} />
      <IconButton
        size="xs"
        icon={RotateCw}
        iconClassName={cx(connecting && "animate-spin")}
        disabled={connecting}
        label="重新连接当前窗格"
        onClick={() => reconnectPane(tabId, paneId)}
      />
      <IconButton
        size="xs"
        icon={Search}
        pressed={search.open}
        label="搜索终端输出 (Ctrl+F)"
        onClick={search.open ? search.hide : search.show}
      />
    </div>
  );
}
