import type { McpRiskLevel } from "@/platform";

export type Language = "zh" | "en";
export type Bilingual = Record<Language, string>;

export interface ToolTexts {
  /** A fixed label. The risk of an actual call is the policy engine's to decide. */
  risk: McpRiskLevel;
  titleEn: string;
  summary: Bilingual;
  /** With the placeholders {client}, {host} and {summary}. */
  approval: Bilingual;
}

/** What people are told about each tool of the catalogue, which is written for agents. */
export const toolTexts: Record<string, ToolTexts> = {
  list_hosts: {
    risk: "low",
    titleEn: "List saved SSH hosts",
    summary: {
      zh: "查看 Tessaron 中已保存的主机别名、分组与标签（绝不暴露密码或私钥）",
      en: "List saved host aliases, groups, and tags without exposing credentials",
    },
    approval: { zh: "AI（{client}）请求查看已保存主机列表", en: "AI ({client}) requested to list saved hosts" },
  },
  list_sessions: {
    risk: "low",
    titleEn: "List active SSH sessions",
    summary: {
      zh: "查看当前已建立的活跃 SSH 会话列表与对应主机名",
      en: "List currently active SSH sessions and their host labels",
    },
    approval: {
      zh: "AI（{client}）请求查看当前活跃 SSH 会话",
      en: "AI ({client}) requested to list active SSH sessions",
    },
  },
  ssh_connect: {
    risk: "low",
    titleEn: "Connect to a saved SSH host",
    summary: {
      zh: "使用 Tessaron 密库凭据连接已保存的 SSH 主机（AI 不可见密码与私钥）",
      en: "Open an SSH session to a saved host using credentials stored inside Tessaron",
    },
    approval: {
      zh: "AI（{client}）请求建立 SSH 连接：{host}",
      en: "AI ({client}) requested to connect via SSH to {host}",
    },
  },
  ssh_disconnect: {
    risk: "low",
    titleEn: "Disconnect an SSH session",
    summary: { zh: "主动断开指定的 SSH 连接会话", en: "Disconnect a specified active SSH session" },
    approval: {
      zh: "AI（{client}）请求断开 {host} 的 SSH 会话",
      en: "AI ({client}) requested to disconnect SSH session on {host}",
    },
  },
  ssh_exec: {
    risk: "high",
    titleEn: "Run a shell command",
    summary: {
      zh: "让 AI 在目标服务器上执行一条非交互式 Shell 命令并返回标准输出与退出码",
      en: "Execute a single non-interactive shell command on a remote server",
    },
    approval: {
      zh: "AI（{client}）请求在 {host} 上执行命令：{summary}",
      en: "AI ({client}) requested to run a command on {host}: {summary}",
    },
  },
  ssh_exec_script: {
    risk: "high",
    titleEn: "Run a multi-line script",
    summary: {
      zh: "通过 stdin 流式向远程解释器投递并执行多行脚本（避免引号转义问题）",
      en: "Stream and execute a multi-line script over SSH stdin",
    },
    approval: {
      zh: "AI（{client}）请求在 {host} 上执行多行脚本：{summary}",
      en: "AI ({client}) requested to execute a script on {host}: {summary}",
    },
  },
  list_snippets: {
    risk: "low",
    titleEn: "List saved command snippets",
    summary: {
      zh: "查看用户预先整理并保存在 Tessaron 中的常用运维命令片段库",
      en: "List reusable operational command snippets saved in Tessaron",
    },
    approval: {
      zh: "AI（{client}）请求查看已保存的命令片段列表",
      en: "AI ({client}) requested to list saved command snippets",
    },
  },
  run_snippet: {
    risk: "high",
    titleEn: "Execute a saved command snippet",
    summary: {
      zh: "渲染模板变量并在目标服务器上执行已保存的命令片段",
      en: "Render template variables and run a saved Tessaron snippet on a host",
    },
    approval: {
      zh: "AI（{client}）请求在 {host} 上运行命令片段：{summary}",
      en: "AI ({client}) requested to run snippet on {host}: {summary}",
    },
  },
  sftp_list_dir: {
    risk: "low",
    titleEn: "List remote directory over SFTP",
    summary: {
      zh: "以只读方式列出远程服务器指定目录下的文件、大小与权限信息",
      en: "List files, sizes, and permissions in a remote SFTP directory",
    },
    approval: {
      zh: "AI（{client}）请求查看 {host} 的目录：{summary}",
      en: "AI ({client}) requested to list directory on {host}: {summary}",
    },
  },
  sftp_read_file: {
    risk: "low",
    titleEn: "Read a remote text file",
    summary: {
      zh: "只读读取远程服务器上的 UTF-8 文本文件（上限 2 MiB，自动脱敏敏感凭据）",
      en: "Read a remote UTF-8 text file up to 2 MiB with secret redaction",
    },
    approval: {
      zh: "AI（{client}）请求读取 {host} 的文件：{summary}",
      en: "AI ({client}) requested to read file on {host}: {summary}",
    },
  },
  sftp_write_file: {
    risk: "high",
    titleEn: "Write or overwrite a remote text file",
    summary: {
      zh: "在远程服务器上新建或覆盖写入文本文件（可能覆盖原有配置，需谨慎审批）",
      en: "Create or overwrite a UTF-8 text file on a remote host over SFTP",
    },
    approval: {
      zh: "AI（{client}）请求覆盖写入 {host} 的文件：{summary}",
      en: "AI ({client}) requested to write file on {host}: {summary}",
    },
  },
  sftp_upload: {
    risk: "medium",
    titleEn: "Upload local files or folders via SFTP",
    summary: {
      zh: "将本机文件或文件夹批量上传至远程服务器的指定目录",
      en: "Upload local files or directories to a remote directory over SFTP",
    },
    approval: {
      zh: "AI（{client}）请求上传本地文件到 {host}：{summary}",
      en: "AI ({client}) requested to upload local files to {host}: {summary}",
    },
  },
  sftp_download: {
    risk: "medium",
    titleEn: "Download remote files or folders via SFTP",
    summary: {
      zh: "将远程服务器上的文件或文件夹下载到本机指定目录（不修改远端）",
      en: "Download a remote file or directory to a local directory over SFTP",
    },
    approval: {
      zh: "AI（{client}）请求从 {host} 下载文件：{summary}",
      en: "AI ({client}) requested to download from {host}: {summary}",
    },
  },
  sftp_manage: {
    risk: "high",
    titleEn: "Manage remote files (mkdir/rename/chmod/delete)",
    summary: {
      zh: "对远程文件或目录执行创建目录、重命名、修改权限（chmod）或删除操作",
      en: "Create directories, rename, chmod, or delete entries on a remote host via SFTP",
    },
    approval: {
      zh: "AI（{client}）请求在 {host} 执行文件管理操作：{summary}",
      en: "AI ({client}) requested remote SFTP mutation on {host}: {summary}",
    },
  },
  sftp_rollback: {
    risk: "medium",
    titleEn: "Rollback a remote file from automatic MCP backup",
    summary: {
      zh: "将远程文件从 MCP 修改前自动生成的快照备份安全回滚还原",
      en: "Restore a remote file from the automatic pre-write backup snapshot",
    },
    approval: {
      zh: "AI（{client}）请求在 {host} 回滚文件：{summary}",
      en: "AI ({client}) requested to rollback file on {host}: {summary}",
    },
  },
  server_telemetry: {
    risk: "low",
    titleEn: "Collect live server telemetry (Linux / macOS / FreeBSD)",
    summary: {
      zh: "一键只读采集 Linux / macOS / FreeBSD 服务器的 CPU、内存、磁盘、网卡、Top 进程与监听端口指标",
      en: "Collect structured real-time CPU, memory, disk, network, process, and port metrics",
    },
    approval: {
      zh: "AI（{client}）请求采集 {host} 的实时负载指标",
      en: "AI ({client}) requested live server telemetry on {host}",
    },
  },
  diagnose_host: {
    risk: "low",
    titleEn: "Run one-shot structured host health diagnosis",
    summary: {
      zh: "一次只读调用完成服务器全面健康诊断（负载、磁盘、内存、失败服务、OOM 日志与监听端口）",
      en: "One-shot read-only server diagnosis covering load, disk, memory, failed services, OOM logs, and ports",
    },
    approval: {
      zh: "AI（{client}）请求对 {host} 执行只读健康诊断报告",
      en: "AI ({client}) requested a read-only health diagnosis on {host}",
    },
  },
  docker_inspect: {
    risk: "low",
    titleEn: "Inspect Docker containers and resource usage",
    summary: {
      zh: "只读获取服务器上全部 Docker 容器的状态、端口映射及 CPU/内存实时占用",
      en: "Read-only listing of Docker containers, states, port bindings, and live CPU/memory stats",
    },
    approval: {
      zh: "AI（{client}）请求只读查看 {host} 上的 Docker 容器状态",
      en: "AI ({client}) requested read-only Docker container status on {host}",
    },
  },
  systemd_list: {
    risk: "low",
    titleEn: "List systemd services and failed units",
    summary: {
      zh: "只读列出服务器 Systemd 服务运行状态（支持仅筛选 failed 异常服务）",
      en: "Read-only listing of systemd service units with optional failed-only filter",
    },
    approval: {
      zh: "AI（{client}）请求只读查看 {host} 上的 Systemd 服务状态",
      en: "AI ({client}) requested read-only systemd service status on {host}",
    },
  },
  crontab_list: {
    risk: "low",
    titleEn: "List scheduled crontab jobs",
    summary: {
      zh: "只读列出服务器当前用户的 Crontab 定时任务（含启用/暂停状态与注释）",
      en: "Read-only listing of user crontab scheduled jobs including enabled state and comments",
    },
    approval: {
      zh: "AI（{client}）请求只读查看 {host} 上的 Crontab 定时任务",
      en: "AI ({client}) requested read-only crontab job listing on {host}",
    },
  },
};
