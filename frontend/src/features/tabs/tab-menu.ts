import {
  ArrowLeftRight,
  CircleX,
  CopyPlus,
  ExternalLink,
  FileCodeCorner,
  PenLine,
  Radio,
  RotateCw,
  X,
} from "lucide-react";
import { appStore, isTerminalTab, supportsSftp, type TabRecord } from "@/store";
import { copyWithToast, type MenuItem } from "@/ui";

function sshItems(sessionId: string): MenuItem[] {
  const { openSftpTab, openSftpWindow, exportSshConfig } = appStore.getState();
  return [
    { label: "打开 SFTP 双栏传输", icon: ArrowLeftRight, onSelect: () => openSftpTab(sessionId) },
    { label: "在独立窗口打开 SFTP", icon: ExternalLink, onSelect: () => openSftpWindow(sessionId) },
    {
      label: "导出当前会话 SSH 配置",
      icon: FileCodeCorner,
      onSelect: () => copyWithToast(exportSshConfig({ sessionId }), "已复制当前会话 OpenSSH 配置到剪贴板", "导出失败"),
    },
  ];
}

export function tabMenu(tab: TabRecord, startRenaming: () => void): MenuItem[] {
  const state = appStore.getState();
  const { id } = tab;
  return [
    ...(isTerminalTab(tab) && supportsSftp(tab) ? sshItems(tab.primarySessionId) : []),
    { label: "复制会话 (Duplicate)", icon: CopyPlus, onSelect: () => state.duplicateTab(id) },
    {
      label: "重新连接",
      icon: RotateCw,
      disabled: !isTerminalTab(tab),
      onSelect: () => state.reconnectPane(id, tab.activePaneId),
    },
    { label: "重命名标签", icon: PenLine, onSelect: startRenaming },
    {
      label: tab.broadcastMode ? "关闭全标签广播" : "切换全标签广播",
      icon: Radio,
      onSelect: () => state.toggleBroadcastMode(id),
    },
    "separator",
    { label: "关闭其他标签", icon: X, disabled: state.tabs.length <= 1, onSelect: () => state.closeOtherTabs(id) },
    {
      label: "关闭右侧标签",
      icon: X,
      disabled: state.tabs.at(-1)?.id === id,
      onSelect: () => state.closeTabsToRight(id),
    },
    { label: "关闭全部标签", icon: CircleX, danger: true, onSelect: state.closeAllTabs },
  ];
}
