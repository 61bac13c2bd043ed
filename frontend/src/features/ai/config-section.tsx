import { KeyRound, Lock } from "lucide-react";
import { type FormEvent, useState } from "react";
import { toast } from "sonner";
import { type AiSettings, defaultUiSettings } from "@/platform";
import { appStore } from "@/store";
import { attempt, Badge, Button, Checkbox, SelectField, TextField, useBusy } from "@/ui";
import { effectiveAiSettings, useAiSettings } from "./ai-settings";
import { setChat } from "./chat";
import { providerPresets } from "./presets";

const { updateSettings, saveAiApiKey } = appStore.getState();

const close = () => setChat({ configOpen: false });

function save({ provider, baseUrl, model, redactContext }: AiSettings, apiKey: string) {
  return attempt("保存 AI 配置失败", async () => {
    await updateSettings((settings) => ({
      ai: { ...effectiveAiSettings(settings), provider, baseUrl: baseUrl.trim(), model: model.trim(), redactContext },
    }));
    if (apiKey) await saveAiApiKey(apiKey);
    close();
    toast.success("AI 模型配置已安全保存（API Key 已入钥匙串密库）");
  });
}

function clearKey() {
  return attempt("清除 API Key 失败", async () => {
    await saveAiApiKey(null);
    toast.info("已清除保存的 AI API Key");
  });
}

function keyPlaceholder({ hasApiKey, provider }: AiSettings) {
  if (hasApiKey) return "已保存加密 API Key（留空保持不变）";
  return provider === "ollama" ? "Ollama 本地模型无需 API Key" : "请输入 API Key (sk-...)";
}

/** The stored settings with the user's edits, which lapse when the stored ones change. */
function useEditedSettings() {
  const stored = useAiSettings();
  const [edit, setEdit] = useState({ of: stored, fields: stored });
  const fields = edit.of === stored ? edit.fields : stored;
  return [fields, (patch: Partial<AiSettings>) => setEdit({ of: stored, fields: { ...fields, ...patch } })] as const;
}

export function ConfigSection() {
  const [fields, change] = useEditedSettings();
  const [apiKey, setApiKey] = useState("");
  const [saving, run] = useBusy();

  function submit(event: FormEvent) {
    event.preventDefault();
    void run(() => save(fields, apiKey.trim()));
  }

  return (
    <form aria-label="AI 配置" onSubmit={submit} className="min-h-0 space-y-2 overflow-y-auto border-b bg-void p-3">
      <div className="flex items-center gap-1.5">
        <KeyRound size={13} className="text-violet" />
        <h3 className="grow font-semibold text-xs">自带 API Key (BYOK)</h3>
        <Badge tone="success" icon={Lock}>
          密库加密
        </Badge>
      </div>
      <SelectField
        compact
        hideLabel
        label="模型提供商"
        value={fields.provider}
        options={providerPresets}
        onChange={(provider) =>
          change({ provider, ...providerPresets.find(({ value }) => value === provider)?.fields })
        }
      />
      <TextField
        compact
        hideLabel
        mono
        label="API Base URL"
        placeholder={`API Base URL (如 ${defaultUiSettings.ai.baseUrl})`}
        value={fields.baseUrl}
        onChange={(baseUrl) => change({ baseUrl })}
      />
      <TextField
        compact
        hideLabel
        mono
        label="模型名称"
        placeholder="模型名称 (如 deepseek-chat / qwen-plus)"
        value={fields.model}
        onChange={(model) => change({ model })}
      />
      <TextField
        compact
        hideLabel
        mono
        type="password"
        label="API Key"
        placeholder={keyPlaceholder(fields)}
        value={apiKey}
        onChange={setApiKey}
        trailing={
          fields.hasApiKey && (
            <Button size="compact" tone="danger" onClick={clearKey}>
              清除
            </Button>
          )
        }
      />
      <Checkbox
        label="发送终端输出前自动脱敏密码/私钥/AK-SK/JWT"
        checked={fields.redactContext}
        onChange={(redactContext) => change({ redactContext })}
      />
      <div className="flex justify-end gap-2">
        <Button size="compact" variant="ghost" onClick={close}>
          取消
        </Button>
        <Button size="compact" variant="primary" type="submit" busy={saving}>
          保存配置
        </Button>
      </div>
    </form>
  );
}
