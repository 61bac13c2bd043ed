import { useState } from "react";
import { backend } from "@/platform";
import type { SessionRecord } from "@/store";
import { useCrontab } from "../server-ops/use-crontab";
import { useRemoteList } from "../server-ops/use-remote-list";

export type ListTab = "processes" | "ports" | "docker" | "services" | "cron";

/** What the lists card shows. It lives above the card, so that it outlasts collapsing the dashboard. */
export function useLists(session: SessionRecord, expanded: boolean) {
  const [tab, setTab] = useState<ListTab>("processes");
  const [filter, setFilter] = useState("");
  const [failedOnly, setFailedOnly] = useState(false);
  const isLive = (list: ListTab) => expanded && tab === list && session.status !== "disconnected";
  const containers = useRemoteList(session, isLive("docker"), backend.listDockerContainers);
  const services = useRemoteList(session, isLive("services"), backend.listSystemdServices);
  const crontab = useCrontab(session, isLive("cron"));
  return { tab, setTab, filter, setFilter, failedOnly, setFailedOnly, containers, services, crontab };
}

export type Lists = ReturnType<typeof useLists>;
