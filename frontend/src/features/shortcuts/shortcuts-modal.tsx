import { Keyboard } from "lucide-react";
import { isApplePlatform } from "@/platform";
import { product } from "@/product";
import { appStore } from "@/store";
import { Dialog, Kbd } from "@/ui";

const mod = isApplePlatform() ? "⌘" : "Ctrl";

const shortcutGroups: Record<string, [keys: string, description: string][]> = {
  全局工作区: [
    [`${mod} + Shift + P / K`, "打开快速连接 / 命令面板（终端外亦支持 Ctrl+K）"],
    [`${mod} + Shift + I`, "打开 / 收起应用内 AI 运维助手（终端外亦支持 Ctrl+I）"],
    [`${mod} + Shift + B`, "打开多机批量执行 & 集群巡检台"],
    [`${mod} + Shift + /`, "打开快捷键一览指南（终端外亦支持 Ctrl+/）"],
    [`${mod} + Shift + T / Alt + Shift + N`, "新建服务器主机连接"],
    ["Alt + Shift + F", "打开 SFTP 双栏文件传输工作区（终端外亦支持 Alt+F）"],
    ["Ctrl + Tab / Ctrl + Shift + Tab", "切换下一个 / 上一个标签页"],
    ["Alt + 1 .. 9", "直接跳转第 1 - 9 个标签页"],
    ["Alt + Shift + C", "显示 / 隐藏命令行编排栏"],
    ["Alt + Shift + Q", "显示 / 隐藏快捷命令栏"],
    ["Alt + Shift + L", "锁定 / 解锁当前终端窗格输入"],
    ["Alt + Shift + Z", "切换全屏专注模式 (Zen Mode)"],
  ],
  终端窗格交互: [
    [`${mod} + F`, "在当前终端输出缓冲内搜索"],
    [`${mod} + Shift + C`, "复制终端选中文本"],
    [`${mod} + Shift + V`, "粘贴剪贴板文本 (含多行安全确认)"],
    [`${mod} + + / - / 0`, "放大 / 缩小 / 重置终端字体大小"],
  ],
  "SFTP 双栏文件管理": [
    ["F5", "刷新当前聚焦面板目录"],
    ["Backspace", "返回当前面板上级目录"],
    ["F2", "重命名选中文件或目录"],
    ["Delete", "删除选中文件或目录 (二次确认)"],
    [`${mod} + A`, "全选当前面板列表条目"],
    ["Enter / Esc", "打开文件/目录 · 关闭弹窗与菜单"],
  ],
};

export function ShortcutsModal() {
  return (
    <Dialog
      title={`${product.name} 快捷键一览`}
      icon={Keyboard}
      className="max-h-[85vh]! max-w-165!"
      onClose={() => appStore.getState().setShortcutsOpen(false)}
    >
      {Object.entries(shortcutGroups).map(([title, shortcuts]) => (
        <section key={title}>
          <h3 className="mb-1.5 font-semibold text-2xs text-secondary">{title}</h3>
          <ul className="divide-y rounded-lg border">
            {shortcuts.map(([keys, description]) => (
              <li key={keys} className="flex items-center justify-between gap-4 px-3 py-1.5">
                {description}
                <Kbd>{keys}</Kbd>
              </li>
            ))}
          </ul>
        </section>
      ))}
    </Dialog>
  );
}
