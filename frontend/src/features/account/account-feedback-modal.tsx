import { MessageSquare, UserRound } from "lucide-react";
import { useState } from "react";
import type { AccountStatus } from "@/platform";
import { appStore } from "@/store";
import { Badge, Dialog, Note, Segmented } from "@/ui";
import { AccountSecurity } from "./account-security";
import { FeedbackForm } from "./feedback-form";
import { SignInForm } from "./sign-in-form";
import { TicketList } from "./ticket-list";
import { type Account, useAccount } from "./use-account";

type Tab = "submit" | "mine" | "account";

function SignedIn({ account, user }: { account: Account; user: AccountStatus }) {
  const [tab, setTab] = useState<Tab>("submit");
  const name = user.name || user.sub;
  const tabs = [
    { value: "submit", label: "提交反馈" },
    { value: "mine", label: "我的反馈", mark: account.unread > 0 && <Badge tone="danger">{account.unread}</Badge> },
    { value: "account", label: "账号安全" },
  ] as const;

  function show(next: Tab) {
    setTab(next);
    if (next === "mine") void account.refresh();
  }

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2.5 border-b pb-4">
        <UserRound size={18} className="shrink-0 text-accent" />
        <div className="min-w-0 grow basis-24 *:truncate">
          <p className="font-semibold">{name}</p>
          <Note>{user.email}</Note>
        </div>
        <Segmented label="反馈与账号" value={tab} options={tabs} onChange={show} />
      </div>
      {/* Stays mounted, so that a draft survives a look at the other tabs. */}
      <div hidden={tab !== "submit"}>
        <FeedbackForm email={user.email} onSent={() => show("mine")} />
      </div>
      {tab === "mine" && <TicketList account={account} />}
      {tab === "account" && <AccountSecurity name={name} onSignedOut={account.showSignedOut} />}
    </div>
  );
}

export function AccountFeedbackModal() {
  const account = useAccount();
  return (
    <Dialog
      title="Tessaron 通行证 · 意见反馈与官方回复"
      icon={MessageSquare}
      backdropClassName="items-center bg-black/50 backdrop-blur-xs"
      className="max-h-[86vh]!"
      closeLabel="关闭意见反馈窗口"
      onClose={() => appStore.getState().setFeedbackModalOpen(false)}
    >
      {account.user ? <SignedIn account={account} user={account.user} /> : <SignInForm account={account} />}
    </Dialog>
  );
}
