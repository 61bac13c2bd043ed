import { ArrowLeftRight, FolderTree } from "lucide-react";
import { isHarmonyBridge } from "@/platform";
import { product } from "@/product";
import { appStore, useTexts } from "@/store";
import { Dot } from "@/ui";
import { QuickConnectBox } from "./quick-connect-box";
import { StartCards } from "./start-cards";

/** What the workspace shows while no tab is open. */
export function WelcomeScreen() {
  const { t } = useTexts();
  return (
    <div className="flex min-h-0 grow basis-0 overflow-y-auto">
      <div className="@container m-auto flex w-full max-w-182 flex-col gap-3 p-6">
        <header className="mb-2 space-y-2 border-b pb-5">
          <p className="flex items-center gap-2 font-mono-code text-2xs text-muted">
            <Dot tone="success" />
            {product.name} · {isHarmonyBridge() ? "Native HarmonyOS Workbench" : "SSH Terminal & SFTP Workbench"}
          </p>
          <h1 className="font-semibold text-[22px] leading-tight tracking-tight">{t("stage.headline")}</h1>
          <p className="text-secondary leading-relaxed">{t("stage.subtitle")}</p>
        </header>
        <StartCards />
        <button
          type="button"
          onClick={() => appStore.getState().openSftpTab()}
          className="flex items-center gap-3 rounded-xl border bg-surface px-4 py-3 text-left shadow-card transition-colors hover:border-accent"
        >
          <ArrowLeftRight size={16} className="mx-2 shrink-0 text-accent" />
          <span className="grow space-y-0.5">
            <span className="block font-semibold">打开 SFTP 全屏双栏文件传输工作区 (Alt+F)</span>
            <span className="block text-2xs text-secondary">
              本地与远程双向拖拽、目录对比、同步浏览、多文件队列与操作审计
            </span>
          </span>
          <span className="shrink-0 text-2xs text-accent">打开 →</span>
        </button>
        <QuickConnectBox />
        <footer className="flex flex-wrap justify-between gap-2 px-1 text-2xs text-muted">
          <span className="flex items-center gap-1.5">
            <FolderTree size={12} />
            左侧支持本地文件直接拖入远程目录树上传
          </span>
          <span className="font-mono-code">Ctrl+K 命令面板 · 窗格右上角快速分屏</span>
        </footer>
      </div>
    </div>
  );
}
