import type { HostView } from "../../records";

/** Joins the lines that are present. A line break inside a value would start a directive of its own. */
function fileOf(lines: (string | false | null | undefined)[]): string {
  return lines
    .filter((line) => typeof line === "string")
    .map((line) => line.replace(/\r\n|[\r\n]/g, " "))
    .join("\n");
}

function aliasOf({ name, host }: HostView): string {
  return (name.trim() || host.trim()).replace(/[^A-Za-z0-9._-]+/g, "-").replace(/^-+|-+$/g, "") || "tessaron-host";
}

function sshConfigBlock(host: HostView, jumpHost: HostView | undefined, includeNotes: boolean) {
  if (host.protocol === "telnet") return [`# Skipped Telnet session: ${host.name} (${host.host}:${host.port})`, ""];
  return [
    includeNotes && `# ${host.name} [${host.group}]`,
    `Host ${aliasOf(host)}`,
    `    HostName ${host.host}`,
    host.port !== 22 && `    Port ${host.port}`,
    Boolean(host.username) && `    User ${host.username}`,
    ...(host.privateKeyPath ? [`    IdentityFile ${host.privateKeyPath}`, "    IdentitiesOnly yes"] : []),
    host.keepaliveSec > 0 && `    ServerAliveInterval ${host.keepaliveSec}`,
    jumpHost && `    ProxyJump ${aliasOf(jumpHost)}`,
    "",
  ];
}

/** OpenSSH client configuration for `hosts`, whose jump hosts are looked up in `allHosts`. */
export function sshConfigText(hosts: HostView[], allHosts: HostView[], includeNotes: boolean): string {
  const jumpHostOf = (host: HostView) => allHosts.find(({ id }) => id === host.jumpHostId);
  return fileOf([
    "# Exported by Tessaron SSH Workbench",
    "",
    ...hosts.flatMap((host) => sshConfigBlock(host, jumpHostOf(host), includeNotes)),
  ]);
}

export function xshellSessionText(host: HostView): string {
  return fileOf([
    "[SessionInfo]",
    "Version=7.0",
    "",
    "[CONNECTION]",
    `Host=${host.host}`,
    `Port=${host.port}`,
    `Protocol=${host.protocol === "telnet" ? "TELNET" : "SSH"}`,
    `Description=${host.notes ?? ""}`,
    `KeepAliveInterval=${host.keepaliveSec}`,
    "",
    "[CONNECTION:AUTHENTICATION]",
    `UserName=${host.username}`,
    `Method=${host.authType === "private_key" ? "Public Key" : "Password"}`,
    Boolean(host.privateKeyPath) && `UserKey=${host.privateKeyPath}`,
    "",
    "[TERMINAL]",
    `Type=${host.termType || "xterm-256color"}`,
    "",
  ]);
}
