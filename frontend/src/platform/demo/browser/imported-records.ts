/** Readers that turn the content of an imported file into records, whatever types it holds. */
import type { HostView, Snippet } from "../../records";
import { nowSeconds, uniqueStamp } from "../clock";
import { browserHostRecord } from "./records";

export type Fields = Record<string, unknown>;

export const fieldsOf = (value: unknown): Fields => (typeof value === "object" && value ? (value as Fields) : {});

const text = (value: unknown) => (typeof value === "string" ? value : undefined);
const nonBlank = (value: unknown) => (text(value)?.trim() ? text(value) : undefined);
const number = (value: unknown) => (typeof value === "number" ? value : undefined);
const texts = (value: unknown) => (Array.isArray(value) ? value.filter((item) => typeof item === "string") : []);

function hostFrom(fields: Fields, index: number): HostView {
  const host = nonBlank(fields.host);
  if (!host) throw new Error(`第 ${index + 1} 条主机配置缺少 host 字段`);
  return {
    ...browserHostRecord({
      id: text(fields.id) || `host-${uniqueStamp()}-${index}`,
      name: nonBlank(fields.name) ?? host,
      group: nonBlank(fields.group) ?? "Default",
      host: host.trim(),
      port: Math.max(0, number(fields.port) ?? 0),
      username: nonBlank(fields.username) ?? "root",
      authType: fields.authType === "private_key" ? "private_key" : "password",
      privateKeyPath: text(fields.privateKeyPath),
      jumpHostId: text(fields.jumpHostId),
      colorTag: text(fields.colorTag),
      tags: texts(fields.tags),
      keepaliveSec: number(fields.keepaliveSec),
      notes: text(fields.notes),
      protocol: fields.protocol === "telnet" ? "telnet" : "ssh",
      proxyUrl: text(fields.proxyUrl),
      startupCommand: text(fields.startupCommand),
      termType: text(fields.termType),
      autoTunnels: Array.isArray(fields.autoTunnels) ? fields.autoTunnels : [],
    }),
    hasPassword: Boolean(fields.hasPassword),
    hasPrivateKeyPem: Boolean(fields.hasPrivateKeyPem),
    hasPassphrase: Boolean(fields.hasPassphrase),
    createdAt: number(fields.createdAt) ?? nowSeconds(),
    lastConnectedAt: number(fields.lastConnectedAt) ?? null,
  };
}

function snippetFrom(fields: Fields, index: number): Snippet {
  const title = text(fields.title);
  const command = text(fields.command);
  if (title === undefined || command === undefined) throw new Error(`第 ${index + 1} 条片段缺少 title 或 command 字段`);
  return {
    id: text(fields.id) || `snp-${uniqueStamp()}-${index}`,
    title,
    command,
    category: text(fields.category) ?? "Custom",
    description: text(fields.description) ?? "",
    autoEnter: fields.autoEnter !== false,
    tags: texts(fields.tags),
    shortcut: text(fields.shortcut) ?? null,
    favorite: Boolean(fields.favorite),
  };
}

export function hostsFromJson(value: unknown): HostView[] {
  if (!Array.isArray(value)) throw new Error("无效的 JSON 格式：需要主机配置数组");
  return value.map(fieldsOf).map(hostFrom);
}

export function snippetsFromJson(value: unknown): Snippet[] {
  if (!Array.isArray(value)) throw new Error("无效的 JSON 格式：需要命令片段数组");
  return value.map(fieldsOf).map(snippetFrom);
}

/** A header line, then name, host, port, user and group on each line. */
export function hostsFromCsv(content: string, defaultGroup: string): HostView[] {
  return content
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith("#"))
    .slice(1)
    .map((line) => line.split(",").map((field) => field.trim().replace(/^"|"$/g, "")))
    .filter(([, host]) => host)
    .map(([name, host, port, username, group]) =>
      browserHostRecord({
        name: name || host,
        group: group || defaultGroup,
        host,
        port: Number(port),
        username: username || "root",
        authType: "password",
      }),
    );
}
