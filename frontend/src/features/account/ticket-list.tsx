import { CheckCheck, Inbox, RefreshCw } from "lucide-react";
import { toast } from "sonner";
import type { FeedbackTicket } from "@/platform";
import { Badge, Button, EmptyState, Note, Notice, toastMessage } from "@/ui";
import type { Account } from "./use-account";

const statusLabels = new Map([
  ["open", "待受理"],
  ["in_progress", "处理中"],
  ["replied", "官方已回复"],
  ["resolved", "已解决"],
  ["closed", "已关闭"],
]);

function TicketCard({ ticket }: { ticket: FeedbackTicket }) {
  return (
    <li className="wrap-anywhere select-text space-y-1.5 rounded-lg border p-3">
      <div className="flex items-center justify-between gap-2">
        <Note className="font-mono-code">
          {ticket.ticket_no} · {ticket.created_at}
        </Note>
        <Badge tone={ticket.admin_reply ? "success" : "neutral"}>
          {statusLabels.get(ticket.status) ?? ticket.status}
        </Badge>
      </div>
      {ticket.title && <h3 className="font-semibold">{ticket.title}</h3>}
      <p className="whitespace-pre-wrap text-secondary">{ticket.content}</p>
      {ticket.admin_reply && (
        <Notice tone="success">
          <div className="flex justify-between gap-2">
            <strong className="font-semibold">官方回复 {!ticket.user_read && "· NEW"}</strong>
            <Note>{ticket.replied_at}</Note>
          </div>
          <p className="whitespace-pre-wrap text-primary">{ticket.admin_reply}</p>
        </Notice>
      )}
    </li>
  );
}

export function TicketList({ account }: { account: Account }) {
  const { tickets, unread, loading, refresh } = account;
  const markAllRead = () => account.markAllRead().then(() => toast.success("已全部标记为已读"), toastMessage);
  return (
    <>
      <div className="flex items-center gap-2">
        <p className="grow text-secondary">
          共 {tickets.length} 条工单{unread > 0 && `（${unread} 条新回复）`}
        </p>
        {unread > 0 && (
          <Button size="compact" icon={CheckCheck} onClick={markAllRead}>
            全部已读
          </Button>
        )}
        <Button size="compact" icon={RefreshCw} busy={loading} onClick={refresh}>
          刷新
        </Button>
      </div>
      {tickets.length === 0 ? (
        <EmptyState icon={Inbox} title="暂无反馈记录，欢迎点击「提交反馈」向我们提出建议。" />
      ) : (
        <ul className="max-h-80 space-y-2 overflow-y-auto">
          {tickets.map((ticket) => (
            <TicketCard key={ticket.id} ticket={ticket} />
          ))}
        </ul>
      )}
    </>
  );
}
