/** The texts of the window's chrome in both languages. Dialogs, panels and toasts are in Chinese only. */

export type Locale = "zh-CN" | "en-US";

const textCatalogue = {
  "app.title": ["Tessaron 工作台", "Tessaron Workbench"],
  "nav.settings": ["全局设置", "Settings"],
  "nav.about": ["关于与更新", "About & Updates"],
  "nav.shortcuts": ["快捷键一览", "Keyboard Shortcuts"],
  "nav.localTerminal": ["本地终端", "Local Shell"],
  "nav.hosts": ["主机", "Hosts"],
  "nav.sftp": ["SFTP", "SFTP"],
  "nav.dualSftp": ["双栏 SFTP", "Dual-Pane SFTP"],
  "nav.tunnels": ["隧道", "Tunnels"],
  "nav.snippets": ["命令片段", "Snippets"],
  "nav.newHost": ["新建主机", "New Host"],
  "nav.commandPalette": ["命令面板", "Command Palette"],
  "title.quickSearch": ["快速连接 / 搜索", "Quick Connect / Search"],
  "rail.hosts": ["主机资产管理", "Host Inventory"],
  "rail.sftpTree": ["SFTP 远程目录树 (支持拖拽上传下载)", "SFTP Remote Tree (Drag & Drop)"],
  "rail.dualSftp": ["SFTP 双栏文件传输工作区 (Alt+F)", "Dual-Pane SFTP Workspace (Alt+F)"],
  "rail.tunnels": ["SSH 端口转发隧道 (-L / -R / -D)", "SSH Port Tunnels (-L / -R / -D)"],
  "rail.keys": ["用户密钥管理 (生成 / ssh-copy-id 部署)", "SSH Keys (Generate & ssh-copy-id)"],
  "rail.split": ["左右分屏当前终端", "Split Terminal Horizontally"],
  "rail.broadcast": ["集群广播输入 (向当前标签所有分屏同时键入)", "Broadcast Input to All Panes"],
  "rail.batch": ["多机批量执行 & 集群巡检台 (Ctrl+Shift+B)", "Multi-Host Batch Execution (Ctrl+Shift+B)"],
  "rail.ai": ["AI 运维助手 (Ctrl+I · 自然语言生成命令 / 诊断报错)", "In-App AI Ops Copilot (Ctrl+I)"],
  "rail.telemetry": ["服务器实时负载仪表盘", "Live Server Telemetry Dashboard"],
  "rail.snippets": ["命令片段 (Snippets) 抽屉", "Command Snippets Drawer"],
  "status.idle": ["就绪 · 未连接远程会话", "Ready · No remote session"],
  "status.panes": ["窗格", "panes"],
  "status.transferring": ["传输中", "Transferring"],
  "status.quickBar": ["快捷栏", "Quick Bar"],
  "status.quickBarTip": ["切换快捷命令栏 (Alt+Q)", "Toggle Quick Command Bar (Alt+Q)"],
  "status.composeBar": ["编排栏", "Compose"],
  "status.composeBarTip": ["切换命令行编排栏 (Alt+C)", "Toggle Command Compose Bar (Alt+C)"],
  "status.highlight": ["高亮", "Highlight"],
  "status.highlightTip": ["切换终端关键字高亮", "Toggle Keyword Highlighting"],
  "status.virtualKeys": ["虚拟键", "Keys"],
  "status.virtualKeysTip": ["切换触控虚拟按键栏", "Toggle Touch Key Bar"],
  "status.locked": ["已锁定", "Locked"],
  "status.unlocked": ["未锁", "Unlock"],
  "status.lockTip": ["锁定/解锁当前窗格输入 (Alt+L)", "Lock/Unlock Active Pane Input (Alt+L)"],
  "status.zen": ["专注", "Zen"],
  "status.exitZen": ["退出专注", "Exit Zen"],
  "status.zenTip": ["切换全屏专注模式 (Alt+Z)", "Toggle Zen Focus Mode (Alt+Z)"],
  "status.cloudSync": ["云同步", "Sync"],
  "status.cloudSyncTip": ["打开端到端加密云同步 (WebDAV E2EE)", "Open Zero-Knowledge E2EE Cloud Sync (WebDAV)"],
  "status.mcpTip": ["打开 AI / MCP 大模型接口配置", "Configure AI / MCP Server"],
  "stage.headline": ["一体化远程终端与 SFTP 运维工作台", "All-in-One Remote Terminal & SFTP Workbench"],
  "stage.subtitle": [
    "SSH、Telnet、串口与本地终端，连同文件传输、端口隧道和服务器监控，尽在一个窗口。",
    "SSH, telnet, serial and local shells with file transfer, tunnels and server monitoring, all in one window.",
  ],
  "stage.tryNow": ["立即体验", "Try Now"],
  "stage.demoTitle": ["启动演示服务器", "Launch Demo Server"],
  "stage.demoDesc": [
    "无需真实服务器，即刻体验终端、SFTP 与实时监控",
    "Explore the terminal, SFTP and live metrics without a real server",
  ],
  "stage.newHostTitle": ["新建主机连接", "Add a Host"],
  "stage.newHostDesc": [
    "保存 SSH、Telnet 或串口主机，凭据加密存放在本机",
    "Save an SSH, telnet or serial host; credentials stay encrypted on this device",
  ],
  "stage.dualSftpTitle": ["SFTP 双栏传输", "Dual-Pane SFTP"],
  "stage.dualSftpDesc": [
    "本地与远程目录并排显示，拖拽即可上传下载",
    "Local and remote folders side by side, with drag-and-drop transfers",
  ],
  "stage.localTitle": ["打开本地终端", "Open a Local Shell"],
  "stage.localDesc": ["在标签页中使用本机的命令行", "Use this computer's own shell in a tab"],
  "settings.title": ["Tessaron 全局设置", "Tessaron Settings"],
  "settings.tab.general": ["外观与终端", "Appearance & Terminal"],
  "settings.tab.highlight": ["交互与高亮", "Interaction & Highlight"],
  "settings.tab.security": ["安全与密钥", "Security & Vault"],
  "settings.tab.backup": ["备份与迁移", "Backup & Migration"],
  "settings.tab.sync": ["云同步 (E2EE)", "Cloud Sync (E2EE)"],
  "settings.tab.mcp": ["AI / MCP 接口", "AI / MCP Server"],
  "settings.language": ["界面语言", "Language"],
  "settings.analytics": ["匿名使用统计", "Anonymous Usage Statistics"],
  "onboarding.title": ["欢迎使用 Tessaron 现代运维工作台", "Welcome to Tessaron Workbench"],
  "onboarding.subtitle": [
    "支持 SSH / Telnet / 串口、GBK/GB18030、ZMODEM、双栏 SFTP、Asciicast 审计回放与安全可控的 AI MCP 协议",
    "SSH, Telnet, Serial Console, GBK/GB18030, ZMODEM, Dual-Pane SFTP, Asciicast Replay & Policy-Guarded AI MCP",
  ],
  "onboarding.importSsh": ["一键导入 ~/.ssh/config", "Import ~/.ssh/config"],
  "onboarding.importXsh": ["批量导入 Xshell (.xsh)", "Import Xshell (.xsh)"],
  "onboarding.newHost": ["新建第一台服务器", "Add Your First Server"],
  "onboarding.setupMcp": ["配置 AI / MCP 插件", "Configure AI / MCP Plugins"],
  "onboarding.skip": ["直接进入工作台", "Start Exploring"],
} satisfies Record<string, [chinese: string, english: string]>;

export type TextKey = keyof typeof textCatalogue;

export function resolveLocale(locale: string | null | undefined): Locale {
  return locale?.toLowerCase().startsWith("en") ? "en-US" : "zh-CN";
}

export function translateText(key: TextKey, locale: string | null | undefined): string {
  return textCatalogue[key]?.[resolveLocale(locale) === "en-US" ? 1 : 0] ?? key;
}
