import {
  Activity,
  ArrowLeftRight,
  Cable,
  CodeXml,
  Film,
  FolderTree,
  KeyRound,
  Layers,
  type LucideIcon,
  MessageSquarePlus,
  Radio,
  Server,
  Sparkles,
  SquareTerminal,
} from "lucide-react";
import type { TextKey } from "@/lib/texts";
import { type AppState, appStore, type SidebarView, selectActiveTab, useAppStore, useTexts } from "@/store";
import { cx, Dot, keepFocus, type Tone, toneFill, toneText } from "@/ui";

interface RailItem {
  icon: LucideIcon;
  title: TextKey;
  tone?: Tone;
  isActive?: (state: AppState) => boolean | undefined;
  /** A view of the side panel, or an action. */
  opens: SidebarView | ((state: AppState) => void);
}

const placeItems: RailItem[] = [
  { icon: Server, title: "rail.hosts", opens: "hosts" },
  { icon: FolderTree, title: "rail.sftpTree", opens: "sftp" },
  {
    icon: ArrowLeftRight,
    title: "rail.dualSftp",
    isActive: (state) => selectActiveTab(state)?.viewMode === "sftp",
    opens: (state) => state.openSftpTab(),
  },
  { icon: Cable, title: "rail.tunnels", opens: "tunnels" },
  {
    icon: KeyRound,
    title: "rail.keys",
    tone: "warning",
    isActive: (state) => state.keyManagerOpen,
    opens: (state) => state.setKeyManagerOpen(true),
  },
];

const terminalItems: RailItem[] = [
  { icon: SquareTerminal, title: "rail.split", opens: (state) => state.splitActivePane("horizontal") },
  {
    icon: Radio,
    title: "rail.broadcast",
    tone: "warning",
    isActive: (state) => selectActiveTab(state)?.broadcastMode,
    opens: (state) => state.activeTabId && state.toggleBroadcastMode(state.activeTabId),
  },
  {
    icon: Layers,
    title: "rail.batch",
    isActive: (state) => state.batchModalOpen,
    opens: (state) => state.setBatchModalOpen(true),
  },
];

const toolItems: RailItem[] = [
  {
    icon: Sparkles,
    title: "rail.ai",
    tone: "violet",
    isActive: (state) => state.aiOpen,
    opens: (state) => state.toggleAi(),
  },
  {
    icon: Activity,
    title: "rail.telemetry",
    tone: "success",
    isActive: (state) => state.telemetryExpanded,
    opens: (state) => state.toggleTelemetry(),
  },
  {
    icon: CodeXml,
    title: "rail.snippets",
    isActive: (state) => state.snippetsOpen,
    opens: (state) => state.toggleSnippets(),
  },
];

interface RailButtonProps extends Pick<RailItem, "icon" | "tone" | "isActive"> {
  title: string;
  name?: string;
  /** Shows a dot in the corner. */
  news?: boolean;
  onClick: () => void;
}

function RailButton({ icon: Icon, title, name = title, tone = "accent", isActive, news, onClick }: RailButtonProps) {
  const active = useAppStore((state) => Boolean(isActive?.(state)));
  return (
    <button
      type="button"
      title={title}
      aria-label={name}
      aria-pressed={isActive && active}
      onMouseDown={keepFocus}
      onClick={onClick}
      className={cx(
        "relative flex size-9 shrink-0 items-center justify-center rounded-[7px] transition-colors",
        active ? `bg-accent-soft ${toneText[tone]}` : "text-secondary hover:bg-hover hover:text-primary",
      )}
    >
      {active && <span className={cx("absolute inset-y-2 -left-1 w-[2.5px] rounded-full", toneFill[tone])} />}
      <Icon size={17} strokeWidth={1.8} />
      {news && <Dot tone="danger" className="absolute top-1 right-1" />}
    </button>
  );
}

export function SideRail({ onSelectSidebar }: { onSelectSidebar: (view: SidebarView) => void }) {
  const { t } = useTexts();
  const hasUnreadFeedback = useAppStore((state) => state.feedbackUnreadCount > 0);
  const { setReplayModalOpen, setFeedbackModalOpen } = appStore.getState();

  const button = ({ title, opens, isActive, ...item }: RailItem) => (
    <RailButton
      {...item}
      key={title}
      title={t(title)}
      isActive={typeof opens === "string" ? (state) => state.sidebarView === opens : isActive}
      onClick={() => (typeof opens === "string" ? onSelectSidebar(opens) : opens(appStore.getState()))}
    />
  );

  return (
    <nav className="no-scrollbar flex w-11.5 shrink-0 flex-col items-center gap-1 overflow-y-auto border-r bg-surface py-2">
      {placeItems.map(button)}
      <hr className="my-1 w-5" />
      {terminalItems.map(button)}
      <div className="grow" />
      {toolItems.map(button)}
      <RailButton
        icon={Film}
        title="会话录像与审计回放 (Asciicast v2)"
        tone="violet"
        isActive={(state) => state.replayModalOpen}
        onClick={() => setReplayModalOpen(true)}
      />
      <RailButton
        icon={MessageSquarePlus}
        title="登录 / 意见反馈与官方回复"
        name="意见反馈与官方回复"
        news={hasUnreadFeedback}
        isActive={(state) => state.feedbackModalOpen}
        onClick={() => setFeedbackModalOpen(true)}
      />
    </nav>
  );
}
