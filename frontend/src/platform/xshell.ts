/** Reads Xshell session files in the page, for hosts that cannot hand a path to the back end. */
import type { HostInput } from "./records";

/** UTF-16 by its byte-order mark, otherwise UTF-8. Invalid sequences become U+FFFD. */
export function decodeTextWithBom(bytes: Uint8Array): string {
  const mark = (bytes[0] << 8) | bytes[1];
  const encoding = mark === 0xfffe ? "utf-16le" : mark === 0xfeff ? "utf-16be" : "utf-8";
  return new TextDecoder(encoding).decode(bytes);
}

/** Gives a reader of values by upper-case section name and exact key; a missing value is empty. */
function parseIni(text: string): (section: string, key: string) => string {
  const values = new Map<string, string>();
  let current = "";
  for (const line of text.split("\n").map((raw) => raw.trim())) {
    if (/^[;#]/.test(line)) continue;
    const equals = line.indexOf("=");
    if (line.startsWith("[") && line.endsWith("]")) current = line.slice(1, -1).trim().toUpperCase();
    else if (equals > 0) values.set(`${current}\n${line.slice(0, equals).trim()}`, line.slice(equals + 1).trim());
  }
  return (section, key) => values.get(`${section}\n${key}`) ?? "";
}

/** Null when the file names no host. No secret, key path or proxy is taken over. */
export function parseXshellSession(text: string, fileName: string): HostInput | null {
  const read = parseIni(text);
  const login = (key: string) => read("CONNECTION:AUTHENTICATION", key);
  const host = read("CONNECTION", "Host");
  if (!host) return null;

  const telnet = read("CONNECTION", "Protocol").toUpperCase() === "TELNET";
  const port = Number(read("CONNECTION", "Port"));
  const usesKey = login("Method").toUpperCase().includes("PUBLIC") || login("UserKey") !== "";
  return {
    name:
      fileName
        .replace(/\.xsh$/i, "")
        .split(/[\\/]/)
        .pop() || host,
    group: "Imported (.xsh)",
    host,
    port: Number.isInteger(port) && port >= 1 && port <= 65_535 ? port : telnet ? 23 : 22,
    username: login("UserName") || read("CONNECTION", "UserName") || "root",
    authType: usesKey ? "private_key" : "password",
    protocol: telnet ? "telnet" : "ssh",
    termType: read("TERMINAL", "Type") || "xterm-256color",
    notes: read("SESSIONINFO", "Description") || undefined,
    tags: ["xsh"],
  };
}
