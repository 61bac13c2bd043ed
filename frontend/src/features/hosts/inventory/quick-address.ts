export interface QuickAddress {
  username: string;
  host: string;
  port: number;
}

/** An IPv6 address in brackets, or a text with exactly one colon. */
const HOST_AND_PORT = [/^\[([^\]]*)\](?::(\d+))?$/, /^(?!\[)([^:]*):([^:]*)$/];

/** Reads "user@address:port", of which only the address is needed. Null without one. */
export function parseQuickAddress(text: string): QuickAddress | null {
  const at = text.lastIndexOf("@");
  const username = text.slice(0, Math.max(at, 0)).trim() || "root";
  const rest = text.slice(at + 1).trim();
  const match = HOST_AND_PORT.map((form) => form.exec(rest)).find(Boolean);
  const host = (match?.[1] ?? rest).trim();
  const port = Number(match?.[2]);
  return host ? { username, host, port: Number.isInteger(port) && port >= 1 && port <= 65_535 ? port : 22 } : null;
}
