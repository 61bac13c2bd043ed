import { ExternalLink, FileDown, FolderOpen, Info, MessageSquare, Stethoscope } from "lucide-react";
import { todayStamp } from "@/lib/format";
import { type AppMeta, backend, isDesktopShell, isHarmonyBridge } from "@/platform";
import { product } from "@/product";
import { appStore } from "@/store";
import { attempt, Badge, Button, Dialog, Note, openLink, Section, saveWithToast, useBusy, useLoaded } from "@/ui";
import { LegalLink } from "../legal/legal-link";
import { UpdateSection } from "../updates/update-section";

const close = () => appStore.getState().setAboutOpen(false);

function openFeedback() {
  close();
  appStore.getState().setFeedbackModalOpen(true);
}

function installKind(meta: AppMeta | null): string {
  if (isHarmonyBridge()) return "HarmonyOS 原生端";
  if (!isDesktopShell()) return "浏览器演示预览";
  return meta?.portable ? "绿色便携模式 (<exe>/config)" : "标准安装版 (系统 AppData)";
}

function Identity({ meta, version }: { meta: AppMeta | null; version: string }) {
  return (
    <div className="flex gap-4">
      <img src="./favicon.svg" alt="" className="size-14 shrink-0" />
      <div className="min-w-0 select-text space-y-1">
        <h3 className="flex items-center gap-2 font-semibold text-base">
          {product.name} <Badge tone="accent">v{version}</Badge>
        </h3>
        <p className="text-secondary">跨平台 SSH / Telnet 终端、SFTP 双栏文件传输与服务器实时监控工作台</p>
        <div>
          <Note>应用标识：{meta?.identifier ?? product.identifier}</Note>
          <Note>运行平台：{meta ? `${meta.os} / ${meta.arch}` : "detecting..."}</Note>
          <Note>运行形态：{installKind(meta)}</Note>
        </div>
      </div>
    </div>
  );
}

function exportDiagnostics() {
  return saveWithToast(backend.exportDiagnosticsReport(), {
    fileName: `tessaron-diagnostics-${todayStamp().replaceAll("-", "")}.txt`,
    filters: [{ name: "Diagnostics Report", extensions: ["txt", "log"] }],
    success: "已导出脱敏诊断报告",
    failure: "导出诊断报告失败：",
  });
}

function DiagnosticsSection({ logsDir }: { logsDir?: string }) {
  const [exporting, whileExporting] = useBusy();
  return (
    <Section icon={Stethoscope} title="本地诊断日志与崩溃记录（自动脱敏 · 绝不自动上传）">
      <p className="text-secondary leading-relaxed">
        遇到连接失败或闪退时，可一键导出包含近期运行日志与崩溃堆栈的纯文本诊断报告。导出前系统已自动过滤密码、私钥
        PEM、Bearer Token 与代理凭据。
      </p>
      {logsDir && <Note className="wrap-anywhere select-text">日志目录：{logsDir}</Note>}
      <div className="flex flex-wrap gap-2">
        <Button icon={FileDown} busy={exporting} onClick={() => whileExporting(exportDiagnostics)}>
          {exporting ? "正在生成..." : "导出脱敏诊断包"}
        </Button>
        {isDesktopShell() && (
          <Button icon={FolderOpen} onClick={() => attempt("打开日志目录失败：", backend.openLogsDir)}>
            打开日志目录
          </Button>
        )}
      </div>
    </Section>
  );
}

function Links() {
  return (
    <div className="flex grow flex-wrap justify-between gap-x-4 gap-y-1">
      <Button variant="link" icon={ExternalLink} onClick={() => openLink(product.websiteUrl)}>
        产品官网
      </Button>
      <LegalLink doc="privacy" aria-label="在软件内查看隐私政策">
        隐私政策
      </LegalLink>
      <LegalLink doc="terms" aria-label="在软件内查看用户协议 (EULA)">
        用户协议 (EULA)
      </LegalLink>
      <Button variant="link" icon={ExternalLink} onClick={() => openLink(product.noticesUrl)}>
        第三方开源声明
      </Button>
      <Button variant="link" icon={MessageSquare} onClick={openFeedback}>
        意见反馈 / 官方工单
      </Button>
    </div>
  );
}

export function AboutModal() {
  const meta = useLoaded(backend.getAppMeta, null);
  const version = meta?.version ?? product.version;
  return (
    <Dialog title="关于 Tessaron" icon={Info} onClose={close} footer={<Links />}>
      <Identity meta={meta} version={version} />
      <UpdateSection version={version} />
      <DiagnosticsSection logsDir={meta?.logsDir} />
    </Dialog>
  );
}
