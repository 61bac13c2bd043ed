/** The host editor's state, and its way from a saved host and back to one. */
import {
  type AuthType,
  CLEAR_SECRET,
  type HostInput,
  type HostProtocol,
  type HostView,
  type LoginTriggerRule,
  type SavedTunnelSpec,
} from "@/platform";

export const hostColors = ["#38BDF8", "#10B981", "#F59E0B", "#A78BFA", "#F43F5E", "#94A3B8"];

/** Secrets start empty and are sent only when typed. Sections that a protocol hides keep their values. */
export function formOf(saved: HostView | null) {
  return {
    protocol: (saved?.protocol ?? "ssh") as HostProtocol,
    name: saved?.name ?? "",
    group: saved?.group ?? "Production",
    host: saved?.host ?? "",
    port: saved?.port ?? 22,
    username: saved?.username ?? "root",
    authType: (saved?.authType ?? "password") as AuthType,
    password: "",
    privateKeyPath: saved?.privateKeyPath ?? "",
    privateKeyPem: "",
    passphrase: "",
    totpSecret: "",
    clearTotp: false,
    legacyCompat: saved?.legacyCompat ?? false,
    forwardAgent: saved?.forwardAgent ?? false,
    jumpHostId: saved?.jumpHostId ?? "",
    proxyUrl: saved?.proxyUrl ?? "",
    termType: saved?.termType || "xterm-256color",
    encoding: saved?.encoding || "utf-8",
    startupCommand: saved?.startupCommand ?? "",
    keepaliveSec: saved?.keepaliveSec ?? 15,
    serialBaud: saved?.serialBaud || 115_200,
    serialDataBits: saved?.serialDataBits || 8,
    serialParity: saved?.serialParity || "none",
    serialStopBits: saved?.serialStopBits || 1,
    serialFlowControl: saved?.serialFlowControl || "none",
    colorTag: saved?.colorTag || hostColors[0],
    tags: saved?.tags.join(", ") ?? "",
    notes: saved?.notes ?? "",
    autoTunnels: (saved?.autoTunnels ?? []) as SavedTunnelSpec[],
    loginTriggers: (saved?.loginTriggers ?? []) as LoginTriggerRule[],
  };
}

export type HostForm = ReturnType<typeof formOf>;

/** What every section of the editor is given. */
export interface HostEditor {
  form: HostForm;
  /** Null for a new host. */
  saved: HostView | null;
  change(patch: Partial<HostForm>): void;
  /** The `value` and `onChange` of the control for one field. */
  bind<Key extends keyof HostForm>(key: Key): { value: HostForm[Key]; onChange: (value: HostForm[Key]) => void };
}

const defaultPorts: Record<HostProtocol, number> = { ssh: 22, telnet: 23, serial: 0 };

/** The port follows the protocol unless the user chose one. */
export function protocolChange({ port, username }: HostForm, protocol: HostProtocol): Partial<HostForm> {
  if (protocol === "serial") return { protocol, port: 0, username: username === "root" ? "" : username };
  return { protocol, port: Object.values(defaultPorts).includes(port) ? defaultPorts[protocol] : port };
}

const unlessEmpty = (text: string) => text || undefined;

function serialSettings({ serialBaud, serialDataBits, serialParity, serialStopBits, serialFlowControl }: HostForm) {
  return { port: 0, username: "", serialBaud, serialDataBits, serialParity, serialStopBits, serialFlowControl };
}

export function inputOf(form: HostForm, saved: HostView | null): HostInput {
  const { protocol, authType, colorTag, termType, encoding, legacyCompat, autoTunnels, loginTriggers } = form;
  const host = form.host.trim();
  const username = form.username.trim() || "root";
  const keyPath = form.privateKeyPath.trim();
  return {
    id: saved?.id,
    name: form.name.trim() || (protocol === "serial" ? `${host} @ ${form.serialBaud}` : `${username}@${host}`),
    group: form.group.trim() || "Default",
    protocol,
    host,
    port: form.port || defaultPorts[protocol],
    username,
    authType,
    password: unlessEmpty(form.password),
    // An absent path keeps the stored one; only an empty text removes it.
    privateKeyPath: saved?.privateKeyPath ? keyPath : unlessEmpty(keyPath),
    privateKeyPem: unlessEmpty(form.privateKeyPem.trim()),
    passphrase: unlessEmpty(form.passphrase),
    totpSecret: form.clearTotp ? CLEAR_SECRET : unlessEmpty(form.totpSecret.trim()),
    jumpHostId: unlessEmpty(form.jumpHostId),
    proxyUrl: form.proxyUrl.trim(),
    startupCommand: unlessEmpty(form.startupCommand.trim()),
    keepaliveSec: Math.min(form.keepaliveSec, 300),
    forwardAgent: protocol === "ssh" && form.forwardAgent,
    tags: form.tags
      .split(/[,，]/)
      .map((tag) => tag.trim())
      .filter(Boolean),
    notes: unlessEmpty(form.notes.trim()),
    colorTag,
    termType,
    encoding,
    legacyCompat,
    autoTunnels,
    loginTriggers,
    ...(protocol === "serial" && serialSettings(form)),
  };
}
