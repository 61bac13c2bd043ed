import type { CreateTunnelRequest, TunnelKind } from "@/platform";

export const LOOPBACK = "127.0.0.1";
export const FORWARD_PORT = "13306";
export const SOCKS_PORT = "1080";

/** The form's fields as they were typed. */
export interface TunnelForm {
  kind: TunnelKind;
  name: string;
  localHost: string;
  localPort: string;
  remoteHost: string;
  remotePort: string;
}

function onLoopback(kind: TunnelKind, localPort: string, remotePort: string, name: string): TunnelForm {
  return { kind, name, localHost: LOOPBACK, localPort, remoteHost: LOOPBACK, remotePort };
}

export const initialForm = onLoopback("local", FORWARD_PORT, "3306", "");

export const presets: Record<string, TunnelForm> = {
  MySQL: onLoopback("local", FORWARD_PORT, "3306", "MySQL 转发"),
  Redis: onLoopback("local", "16379", "6379", "Redis 转发"),
  PG: onLoopback("local", "15432", "5432", "PostgreSQL"),
  SOCKS5: onLoopback("dynamic", SOCKS_PORT, "0", "SOCKS5 代理"),
  "穿透-R": onLoopback("remote", "8080", "8080", "本地服务穿透"),
};

/** A local port that is still the usual one of another kind becomes the usual one of this kind. */
export function withKind(form: TunnelForm, kind: TunnelKind): TunnelForm {
  const [other, usual] = kind === "dynamic" ? [FORWARD_PORT, SOCKS_PORT] : [SOCKS_PORT, FORWARD_PORT];
  return { ...form, kind, localPort: form.localPort === other ? usual : form.localPort };
}

function isPort(text: string, least: number): boolean {
  const port = Number(text);
  return Number.isInteger(port) && port >= least && port <= 65535;
}

export function formProblem({ kind, localPort, remotePort }: TunnelForm): string | null {
  if (!isPort(localPort, 1)) return "本地端口必须在 1-65535 之间";
  if (kind === "local" && !isPort(remotePort, 1)) return "远程端口必须在 1-65535 之间";
  if (kind === "remote" && !isPort(remotePort, 0)) return "远程监听端口必须在 0-65535 之间 (0 表示由服务端自动分配)";
  return null;
}

export function toRequest(form: TunnelForm, sessionId: string): CreateTunnelRequest {
  const isDynamic = form.kind === "dynamic";
  return {
    sessionId,
    name: form.name.trim() || undefined,
    kind: form.kind,
    localHost: form.localHost.trim() || LOOPBACK,
    localPort: Number(form.localPort),
    remoteHost: isDynamic ? "" : form.remoteHost.trim() || LOOPBACK,
    remotePort: isDynamic ? 0 : Number(form.remotePort),
  };
}
