import { ArrowLeftRight, type LucideIcon, Plus, Sparkles, Terminal } from "lucide-react";
import { isHarmonyBridge } from "@/platform";
import { appStore, useTexts } from "@/store";
import { Badge, cx, type Tone, toneText, toneWash } from "@/ui";

interface CardProps {
  icon: LucideIcon;
  tone: Tone;
  /** Names the card's title and description in the text catalogue. */
  text: "demo" | "newHost" | "dualSftp" | "local";
  badge?: string;
  onClick: () => void;
}

function Card({ icon: Icon, tone, text, badge, onClick }: CardProps) {
  const { t } = useTexts();
  return (
    <button
      type="button"
      onClick={() => onClick()}
      className={cx(
        "flex flex-col gap-1 rounded-xl border bg-surface p-4 text-left shadow-card transition-colors hover:border-current",
        toneText[tone],
      )}
    >
      <span className="mb-2 flex items-center justify-between self-stretch">
        <span className={cx("flex size-8 items-center justify-center rounded-lg border", toneWash[tone])}>
          <Icon size={16} />
        </span>
        {badge && <Badge tone={tone}>{badge}</Badge>}
      </span>
      <span className="font-semibold text-[13px] text-primary">{t(`stage.${text}Title`)}</span>
      <span className="text-2xs text-secondary">{t(`stage.${text}Desc`)}</span>
    </button>
  );
}

export function StartCards() {
  const { t } = useTexts();
  const { openDemoSession, openHostModal, openSftpTab, openLocalSession } = appStore.getState();
  return (
    <div className="grid gap-3 @md:grid-cols-3">
      <Card icon={Sparkles} tone="success" text="demo" badge={t("stage.tryNow")} onClick={openDemoSession} />
      <Card icon={Plus} tone="accent" text="newHost" onClick={openHostModal} />
      {isHarmonyBridge() ? (
        <Card icon={ArrowLeftRight} tone="accent" text="dualSftp" onClick={openSftpTab} />
      ) : (
        <Card icon={Terminal} tone="violet" text="local" onClick={openLocalSession} />
      )}
    </div>
  );
}
