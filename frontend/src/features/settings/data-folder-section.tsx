import { Copy, FolderOpen, HardDrive } from "lucide-react";
import { backend, isDesktopShell, isHarmonyBridge } from "@/platform";
import { attempt, Button, CodeBlock, copyWithToast, Note, Section, useLoaded } from "@/ui";

const desktopTexts = {
  title: "便携配置目录 (Exe 同级目录)",
  note: "配置默认存放在可执行程序同级 config/ 目录中；升级新版覆盖程序或从旧版本安装目录迁入时，会自动识别并无缝继承原有主机库、AES-256-GCM 密钥库、命令片段与设置。",
};
const harmonyTexts = {
  title: "鸿蒙应用沙箱配置目录 (filesDir/config)",
  note: "配置默认保存在鸿蒙应用沙箱 filesDir/config 目录中；可通过下方「备份与迁移」随时通过系统文件选择器导出或恢复 AES-256-GCM 加密迁移包。",
};

export function DataFolderSection() {
  const path = useLoaded(backend.getDataDir, "");
  const { title, note } = isHarmonyBridge() ? harmonyTexts : desktopTexts;
  return (
    <Section
      icon={HardDrive}
      title={title}
      actions={
        <>
          <Button size="sm" icon={Copy} disabled={!path} onClick={() => copyWithToast(path, "已复制配置目录路径")}>
            复制路径
          </Button>
          {isDesktopShell() && (
            <Button size="sm" icon={FolderOpen} onClick={() => attempt("无法打开目录", backend.openDataDir)}>
              打开文件夹
            </Button>
          )}
        </>
      }
    >
      <CodeBlock>{path || "正在读取配置路径..."}</CodeBlock>
      <Note>{note}</Note>
    </Section>
  );
}
