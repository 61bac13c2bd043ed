import { Activity, Archive, Download, FileCode, FileInput, Import, Plus, Upload } from "lucide-react";
import { useStoreFields } from "@/store";
import { IconButton, type IconButtonProps, PanelHeader } from "@/ui";
import { exportHostsJsonFile, importForeignHostsFile, importHostsJsonFile, importXshFiles } from "../host-files";

export function InventoryHeader() {
  const { probingHosts, probeAllHosts, importSshConfig, openSettingsTab, openHostModal } = useStoreFields(
    "probingHosts",
    "probeAllHosts",
    "importSshConfig",
    "openSettingsTab",
    "openHostModal",
  );
  const buttons: IconButtonProps[] = [
    {
      icon: Activity,
      label: "TCP 批量探活与延迟检测",
      disabled: probingHosts,
      iconClassName: probingHosts ? "animate-pulse" : undefined,
      onClick: () => probeAllHosts(),
    },
    { icon: FileInput, label: "导入 .xsh 会话文件 (兼容 Xshell INI 格式，支持多选)", onClick: importXshFiles },
    {
      icon: Import,
      label: "从 MobaXterm (.mxtsessions) / FinalShell (.json) / Termius (.csv) 一键导入",
      onClick: importForeignHostsFile,
    },
    { icon: FileCode, label: "从 ~/.ssh/config 导入主机", onClick: importSshConfig },
    { icon: Upload, label: "导入主机 JSON 备份", onClick: importHostsJsonFile },
    { icon: Archive, label: "导出 SSH 配置 / 全量备份迁移", onClick: () => openSettingsTab("backup") },
    { icon: Download, label: "快速导出主机 JSON 备份 (脱敏)", onClick: exportHostsJsonFile },
    { icon: Plus, label: "新增服务器连接 (Alt+N)", iconClassName: "text-accent", onClick: () => openHostModal() },
  ];
  return (
    <PanelHeader title="服务器资产">
      {buttons.map((button) => (
        <IconButton key={button.label} size="sm" {...button} />
      ))}
    </PanelHeader>
  );
}
