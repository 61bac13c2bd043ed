import type { SavedTunnelSpec } from "./tunnels";

export type AuthType = "password" | "private_key" | "agent";
export type HostProtocol = "ssh" | "telnet" | "serial";

/** Sent in place of a secret, it removes the stored one. */
export const CLEAR_SECRET = "__CLEAR__";

export interface LoginTriggerRule {
  id: string;
  name: string;
  expect: string;
  /** With `maskSecret` this comes back empty, and sending it empty keeps the stored reply. */
  send: string;
  isRegex: boolean;
  autoEnter: boolean;
  once: boolean;
  maskSecret: boolean;
  enabled: boolean;
}

/** A saved host as the back end shows it: flags stand in for its secrets. */
export interface HostView {
  id: string;
  name: string;
  group: string;
  host: string;
  port: number;
  username: string;
  authType: AuthType;
  hasPassword: boolean;
  privateKeyPath: string | null;
  hasPrivateKeyPem: boolean;
  hasPassphrase: boolean;
  hasTotpSecret: boolean;
  jumpHostId: string | null;
  colorTag: string;
  tags: string[];
  keepaliveSec: number;
  notes: string | null;
  protocol: HostProtocol;
  proxyUrl: string | null;
  hasProxyCredentials: boolean;
  startupCommand: string | null;
  termType: string | null;
  encoding: string | null;
  legacyCompat: boolean;
  forwardAgent: boolean;
  serialBaud: number | null;
  serialDataBits: number | null;
  serialParity: string | null;
  serialStopBits: number | null;
  serialFlowControl: string | null;
  autoTunnels: SavedTunnelSpec[];
  loginTriggers: LoginTriggerRule[];
  createdAt: number;
  lastConnectedAt: number | null;
}

/** Everything needed to connect, with secrets in plain text. */
export interface QuickConnectRequest {
  host: string;
  port: number;
  username: string;
  authType: AuthType;
  password?: string | null;
  privateKeyPath?: string | null;
  privateKeyPem?: string | null;
  passphrase?: string | null;
  totpSecret?: string | null;
  jumpHostId?: string | null;
  keepaliveSec?: number | null;
  protocol?: HostProtocol;
  proxyUrl?: string | null;
  startupCommand?: string | null;
  termType?: string | null;
  encoding?: string | null;
  legacyCompat?: boolean;
  forwardAgent?: boolean;
  serialBaud?: number | null;
  serialDataBits?: number | null;
  serialParity?: string | null;
  serialStopBits?: number | null;
  serialFlowControl?: string | null;
  autoTunnels?: SavedTunnelSpec[];
  loginTriggers?: LoginTriggerRule[];
}

/** A host to save. Without an `id` it is created; an absent secret keeps its stored value. */
export interface HostInput extends QuickConnectRequest {
  id?: string | null;
  name: string;
  group: string;
  colorTag?: string | null;
  tags?: string[] | null;
  notes?: string | null;
}

export interface KnownHostRecord {
  host: string;
  port: number;
  algorithm: string;
  fingerprint: string;
  trustedAt: number;
}

export interface Snippet {
  id: string;
  title: string;
  category: string;
  command: string;
  description: string;
  autoEnter: boolean;
  tags: string[];
  shortcut: string | null;
  favorite: boolean;
}

export interface SshKeyInfo {
  id: string;
  name: string;
  path: string;
  publicKeyPath: string;
  algorithm: string;
  fingerprint: string;
  publicKey: string;
  encrypted: boolean;
  managed: boolean;
  createdAt: number;
}

export interface GenerateKeyRequest {
  name: string;
  algorithm: string;
  passphrase?: string | null;
  comment?: string | null;
  saveToSshDir?: boolean | null;
}
