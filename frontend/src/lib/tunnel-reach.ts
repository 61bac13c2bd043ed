/** The ends of a tunnel by which its listener is told: on this machine for "local" and "dynamic", else on the server. */
export interface ListenerEnds {
  kind: "local" | "remote" | "dynamic";
  localHost: string;
  remoteHost: string;
}

/** Whether a listening address takes connections only from the machine it is on. */
function isLoopback(host: string): boolean {
  const text = host
    .trim()
    .toLowerCase()
    .replace(/^\[(.*)\]$/, "$1");
  return text === "" || text === "localhost" || text === "::1" || /^127(\.\d{1,3}){3}$/.test(text);
}

/**
 * Who else may use the tunnel's listener: a port takes connections from every account of its machine, which the
 * user's own programs cannot be told apart from, and a port on another address from whoever reaches that address.
 */
export function listenerReach({ kind, localHost, remoteHost }: ListenerEnds): string {
  const onServer = kind === "remote";
  const host = onServer ? remoteHost : localHost;
  const machine = onServer ? "服务器" : "本机";
  const use = kind === "dynamic" ? "经此 SOCKS5 代理以您的 SSH 身份访问服务器能到达的网络" : "连接此端口并抵达转发目标";
  const who = isLoopback(host) ? `${machine}上的其他账户` : `${machine}上的其他账户以及能访问该地址的任何设备`;
  return `注意：${who}也能${use}；无需认证的服务（如未设密码的 Redis）由此向他们开放。`;
}
