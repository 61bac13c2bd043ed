import { ScanText, Settings, Sparkles, Trash2, X } from "lucide-react";
import { appStore, useAppStore } from "@/store";
import { Badge, Button, IconButton, type Option, PanelHeader, Segmented } from "@/ui";
import { useAiSettings } from "./ai-settings";
import { type ChatMode, grabTerminal, setChat, useChat } from "./chat";
import { ConfigSection } from "./config-section";
import { MessageList } from "./message-list";
import { QuestionBox } from "./question-box";

const modes: Option<ChatMode>[] = [
  { value: "generate", label: "生成命令" },
  { value: "explain", label: "诊断报错" },
  { value: "chat", label: "自由问答" },
];

function Header({ configOpen }: { configOpen: boolean }) {
  const { model, provider, hasApiKey } = useAiSettings();
  const hasMessages = useChat((chat) => chat.messages.length > 0);
  const title = (
    <span className="flex items-center gap-1.5">
      <Sparkles size={14} className="shrink-0 text-violet" />
      AI 运维助手
      {model && (
        <Badge tone="violet" title={model} className="max-w-32">
          <span className="truncate">{model}</span>
        </Badge>
      )}
    </span>
  );
  return (
    <PanelHeader title={title}>
      <IconButton
        size="sm"
        icon={Settings}
        tone="violet"
        label="配置模型与 API Key (BYOK)"
        aria-expanded={configOpen}
        pressed={configOpen || (!hasApiKey && provider !== "ollama")}
        onClick={() => setChat({ configOpen: !configOpen })}
      />
      {hasMessages && (
        <IconButton size="sm" icon={Trash2} tone="danger" label="清空对话" onClick={() => setChat({ messages: [] })} />
      )}
      <IconButton
        size="sm"
        icon={X}
        label="关闭 AI 助手 (Ctrl+I)"
        onClick={() => appStore.getState().setAiOpen(false)}
      />
    </PanelHeader>
  );
}

export function AiPanel() {
  const open = useAppStore((state) => state.aiOpen);
  const mode = useChat((chat) => chat.mode);
  const configOpen = useChat((chat) => chat.configOpen);
  if (!open) return null;
  return (
    <aside aria-label="AI 运维助手" className="flex w-[340px] shrink-0 flex-col border-l bg-surface">
      <Header configOpen={configOpen} />
      {configOpen && <ConfigSection />}
      <div className="flex shrink-0 items-center gap-2 border-b p-2">
        <Segmented
          compact
          label="提问方式"
          className="grow"
          value={mode}
          options={modes}
          onChange={(chosen) => setChat({ mode: chosen })}
        />
        <Button
          size="compact"
          icon={ScanText}
          title="抓取当前终端末尾 60 行输出（发送前自动脱敏）"
          onClick={grabTerminal}
        >
          抓取终端
        </Button>
      </div>
      <MessageList />
      <QuestionBox />
    </aside>
  );
}
