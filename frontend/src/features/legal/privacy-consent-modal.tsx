import { FileText, ShieldCheck } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { localText } from "@/lib/local-text";
import { backend, isHarmonyBridge, isNativeRuntime } from "@/platform";
import { product } from "@/product";
import { appStore, useAppStore } from "@/store";
import { attempt, Button, Checkbox, Dialog, levels, useBusy } from "@/ui";
import { LegalLink } from "./legal-link";

const currentConsentVersion = "2026-12-07";

/** Keeps the question from coming back where the settings cannot be saved. */
const consentMark = localText("tessaron_privacy_consent_version");

const notes = [
  [
    "本地优先、零凭据上传",
    "主机配置、加密密库、已知指纹、命令片段与本地诊断日志均保存在您的设备上；我们绝不上传任何密码、私钥或终端会话内容，也不收集行为遥测数据。",
  ],
  [
    "联网说明",
    "除您主动发起的连接（SSH、Telnet、SFTP）和您自行启用的功能（云同步、AI 助手、通行证、匿名统计）外，桌面端仅在您允许时访问官方更新镜像或公开发布列表以检查更新；可在设置中或在此处关闭。",
  ],
];

function accept(checkUpdates: boolean) {
  consentMark.write(currentConsentVersion);
  return attempt("保存协议同意状态失败：", () =>
    appStore
      .getState()
      .updateSettings({ privacyConsentAccepted: true, privacyConsentVersion: currentConsentVersion, checkUpdates }),
  );
}

function decline() {
  if (isNativeRuntime()) void backend.closeWindow();
  else toast.info("您可随时关闭此预览标签页；继续使用前需先同意用户协议与隐私政策。");
}

/** Covers the window until the privacy policy and the licence agreement have been accepted. */
export function PrivacyConsentModal() {
  const due = useAppStore(({ initialized, settings }) => initialized && !settings.privacyConsentAccepted);
  const [checkUpdates, setCheckUpdates] = useState(!isHarmonyBridge());
  const [saving, whileSaving] = useBusy();
  if (!due || (!saving && consentMark.read() === currentConsentVersion)) return null;

  return (
    <Dialog
      title="欢迎使用 Tessaron · 隐私保护与用户协议提示"
      icon={ShieldCheck}
      level={levels.consent}
      footer={
        <>
          <Button onClick={decline}>{isNativeRuntime() ? "不同意并退出" : "暂不同意"}</Button>
          <Button variant="primary" busy={saving} onClick={() => whileSaving(() => accept(checkUpdates))}>
            {saving ? "保存中..." : "同意并继续使用"}
          </Button>
        </>
      }
    >
      <p>感谢您使用 {product.maker} 出品的 Tessaron。开始之前，请阅读并确认以下说明：</p>
      <ul className="list-disc space-y-2 rounded-lg border bg-elevated py-3 pr-4 pl-7 text-secondary leading-relaxed">
        {notes.map(([lead, text]) => (
          <li key={lead}>
            <strong className="font-semibold text-primary">{lead}</strong>：{text}
          </li>
        ))}
      </ul>
      {!isHarmonyBridge() && (
        <Checkbox label="允许启动时检查公开版本更新" checked={checkUpdates} onChange={setCheckUpdates} />
      )}
      <div className="flex flex-wrap gap-x-4 gap-y-1">
        <LegalLink doc="privacy" icon={ShieldCheck} aria-label="在软件内阅读 Tessaron 隐私政策">
          阅读《Tessaron 隐私政策》
        </LegalLink>
        <LegalLink doc="terms" icon={FileText} aria-label="在软件内阅读最终用户许可协议 (EULA)">
          阅读《最终用户许可协议 (EULA)》
        </LegalLink>
      </div>
    </Dialog>
  );
}
