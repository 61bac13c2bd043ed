export type TunnelKind = "local" | "remote" | "dynamic";
export type TunnelStatus = "active" | "stopped" | "error";

export interface TunnelRoute {
  kind: TunnelKind;
  localHost: string;
  localPort: number;
  remoteHost: string;
  remotePort: number;
}

/** A tunnel that starts with every connection of its host. */
export interface SavedTunnelSpec extends TunnelRoute {
  id: string;
  name: string | null;
  enabled: boolean;
}

export interface CreateTunnelRequest extends TunnelRoute {
  sessionId: string;
  name?: string | null;
}

export interface TunnelInfo extends TunnelRoute {
  id: string;
  sessionId: string;
  name: string;
  activeConnections: number;
  bytesTx: number;
  bytesRx: number;
  status: TunnelStatus;
  error: string | null;
  createdAt: number;
}
