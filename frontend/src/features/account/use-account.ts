import { useEffect, useRef, useState } from "react";
import { type AccountStatus, backend, type FeedbackTicket } from "@/platform";
import { useStoreFields } from "@/store";
import { useBusy } from "@/ui";

export type Account = ReturnType<typeof useAccount>;

/** The signed-in user, or null, and their tickets; loaded on mounting. */
export function useAccount() {
  const { feedbackUnreadCount: unread, setFeedbackUnreadCount } = useStoreFields(
    "feedbackUnreadCount",
    "setFeedbackUnreadCount",
  );
  const [user, setUser] = useState<AccountStatus | null>(null);
  const [tickets, setTickets] = useState<FeedbackTicket[]>([]);
  const [loading, whileLoading] = useBusy();
  /** Changes with each sign-out, so that a list which was on its way by then is dropped. */
  const signOuts = useRef(0);

  function showSignedOut() {
    signOuts.current++;
    setUser(null);
    setTickets([]);
    setFeedbackUnreadCount(0);
  }

  async function loadStatus(): Promise<boolean> {
    const status = await backend.getMakerAccount();
    if (status.loggedIn) setUser(status);
    else showSignedOut();
    return status.loggedIn;
  }

  async function loadTickets() {
    const asked = signOuts.current;
    const list = await backend.listMyFeedbacks();
    if (asked !== signOuts.current) return;
    setTickets(Array.isArray(list?.items) ? list.items : []);
    setFeedbackUnreadCount(list?.unread_count ?? 0);
  }

  /** Quiet about failures, but notices one that has ended the sign-in. */
  function refresh(): Promise<unknown> {
    return loadStatus()
      .then((signedIn) => signedIn && whileLoading(loadTickets).catch(loadStatus))
      .catch(() => {});
  }

  async function markAllRead() {
    await backend.markFeedbackRead(null, true);
    setTickets((shown) => shown.map((ticket) => ({ ...ticket, user_read: true })));
    setFeedbackUnreadCount(0);
  }

  // biome-ignore lint/correctness/useExhaustiveDependencies: once per opening
  useEffect(() => void refresh(), []);

  return { user, tickets, unread, loading, refresh, markAllRead, showSignedIn: setUser, showSignedOut };
}
