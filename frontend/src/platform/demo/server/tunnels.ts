import type { DemoCommands, DemoEmit } from "../../demo-seam";
import type { CreateTunnelRequest, TunnelInfo, TunnelRoute } from "../../records";
import { nowSeconds } from "../clock";
import { randomBetween, randomSuffix } from "../random";

const tickerMs = 2000;
const loopback = "127.0.0.1";

const localEnd = (route: TunnelRoute) => `${route.localHost}:${route.localPort}`;
const remoteEnd = (route: TunnelRoute) => `${route.remoteHost}:${route.remotePort}`;
const isPort = (port: number, lowest: number) => Number.isInteger(port) && port >= lowest && port <= 65_535;

/** The request with its defaults filled in, its ports checked and a remote port 0 assigned. */
function routeOf(request: CreateTunnelRequest): TunnelRoute {
  const kind = request.kind || "local";
  const { localPort } = request;
  const remoteHost = kind === "dynamic" ? "*" : request.remoteHost?.trim() || loopback;
  let remotePort = kind === "dynamic" ? 0 : request.remotePort || 0;

  if (!isPort(localPort, 1)) throw new Error("本地端口必须在 1 到 65535 之间");
  if (kind === "local" && !isPort(remotePort, 1)) throw new Error("远程端口必须在 1 到 65535 之间");
  if (kind === "remote" && !isPort(remotePort, 0)) throw new Error("远程监听端口必须在 0 到 65535 之间");
  if (kind === "remote" && remotePort === 0) remotePort = randomBetween(32_768, 52_767);

  return { kind, localHost: request.localHost?.trim() || loopback, localPort, remoteHost, remotePort };
}

/** Where a tunnel listens, in the user's words. Two tunnels conflict when these are equal. */
const listeningEnd = (route: TunnelRoute) =>
  route.kind === "remote" ? `远端监听端口 ${remoteEnd(route)}` : `本地端口 ${localEnd(route)}`;

function defaultName(route: TunnelRoute): string {
  if (route.kind === "dynamic") return `SOCKS5 ${localEnd(route)}`;
  if (route.kind === "remote") return `R:${remoteEnd(route)} → ${localEnd(route)}`;
  return `${localEnd(route)} → ${remoteEnd(route)}`;
}

/** Tunnels that bind nothing but conflict and count traffic. `tick` varies their connection count. */
export function tunnelCommands(tick: () => number, emit: DemoEmit): DemoCommands {
  const tunnels = new Map<string, TunnelInfo>();
  let tunnelTicker: ReturnType<typeof setInterval> | undefined;

  const listTunnels = (sessionId?: string | null) =>
    [...tunnels.values()].filter((tunnel) => !sessionId || tunnel.sessionId === sessionId);
  const activeTunnels = (sessionId?: string) => listTunnels(sessionId).filter((tunnel) => tunnel.status === "active");

  function publish(tunnel: TunnelInfo) {
    tunnels.set(tunnel.id, tunnel);
    emit("tunnel-update", tunnel);
  }

  function addTraffic() {
    for (const tunnel of activeTunnels()) {
      publish({
        ...tunnel,
        activeConnections: 1 + (tick() % 3),
        bytesTx: tunnel.bytesTx + randomBetween(256, 1655),
        bytesRx: tunnel.bytesRx + randomBetween(512, 5311),
      });
    }
  }

  function stopTunnel(id: string) {
    const tunnel = tunnels.get(id);
    if (tunnel) publish({ ...tunnel, status: "stopped", activeConnections: 0 });
    if (activeTunnels().length > 0) return;
    clearInterval(tunnelTicker);
    tunnelTicker = undefined;
  }

  return {
    list_tunnels: ({ sessionId }) => listTunnels(sessionId),
    stop_tunnel: ({ tunnelId }) => stopTunnel(tunnelId),

    create_tunnel({ req: request }) {
      const route = routeOf(request);
      const end = listeningEnd(route);
      if (activeTunnels().some((other) => listeningEnd(other) === end)) throw new Error(`${end} 已被占用`);

      const tunnel: TunnelInfo = {
        id: `demo-tun-${Date.now().toString(36)}-${randomSuffix()}`,
        sessionId: request.sessionId,
        name: request.name?.trim() || defaultName(route),
        ...route,
        activeConnections: 1,
        bytesTx: 1280,
        bytesRx: 4096,
        status: "active",
        error: null,
        createdAt: nowSeconds(),
      };
      tunnelTicker ??= setInterval(addTraffic, tickerMs);
      publish(tunnel);
      return tunnel;
    },

    disconnect_session({ sessionId }) {
      for (const tunnel of activeTunnels(sessionId)) stopTunnel(tunnel.id);
    },
  };
}
