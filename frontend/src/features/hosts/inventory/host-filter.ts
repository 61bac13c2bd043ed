/** Which hosts the inventory shows, and under which headings. */
import type { HostView } from "@/platform";

export interface HostFilter {
  search: string;
  tag: string | null;
  recentOnly: boolean;
}

export interface HostGroup {
  name: string;
  hosts: HostView[];
}

export const isSshHost = (host: HostView) => host.protocol !== "telnet" && host.protocol !== "serial";

export const hasTag = (host: HostView, tag: string) => host.tags.some((own) => own.trim() === tag);

/** The store replaces a host and never changes it, so its text can be kept for as long as the record lives. */
const searchTexts = new WeakMap<HostView, string>();

function searchText(host: HostView): string {
  let text = searchTexts.get(host);
  if (text === undefined) {
    text = [host.name, host.host, host.username, host.group, ...host.tags, host.notes].join("\n").toLowerCase();
    searchTexts.set(host, text);
  }
  return text;
}

function recentGroups(hosts: HostView[]): HostGroup[] {
  const recent = hosts
    .filter((host) => host.lastConnectedAt)
    .sort((a, b) => Number(b.lastConnectedAt) - Number(a.lastConnectedAt));
  return recent.length > 0 ? [{ name: "最近连接", hosts: recent }] : [];
}

export function visibleGroups(hosts: HostView[], { search, tag, recentOnly }: HostFilter): HostGroup[] {
  const query = search.trim().toLowerCase();
  const matching = hosts.filter((host) => (tag === null || hasTag(host, tag)) && searchText(host).includes(query));
  return recentOnly ? recentGroups(matching) : groupHosts(matching);
}

/** Groups appear in the order of their first host. */
export function groupHosts(hosts: HostView[]): HostGroup[] {
  const groups = new Map<string, HostGroup>();
  for (const host of hosts) {
    const name = host.group || "Default";
    const group = groups.get(name) ?? { name, hosts: [] };
    groups.set(name, group);
    group.hosts.push(host);
  }
  return [...groups.values()];
}

/** The most used tag first; ties in the order of the alphabet. */
export function tagCounts(hosts: HostView[]): [tag: string, count: number][] {
  const counts = new Map<string, number>();
  for (const tag of hosts.flatMap((host) => host.tags.map((own) => own.trim()))) {
    if (tag) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  }
  return [...counts].sort(([tagA, countA], [tagB, countB]) => countB - countA || tagA.localeCompare(tagB));
}
