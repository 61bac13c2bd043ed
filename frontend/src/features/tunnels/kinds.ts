import type { TunnelKind } from "@/platform";
import type { Tone } from "@/ui";

interface KindLook {
  flag: string;
  label: string;
  tone: Tone;
  nameExample: string;
  submit: string;
}

export const kinds: Record<TunnelKind, KindLook> = {
  local: { flag: "-L", label: "本地 -L", tone: "accent", nameExample: "Prod MySQL", submit: "创建本地转发 (-L)" },
  remote: {
    flag: "-R",
    label: "远程 -R",
    tone: "warning",
    nameExample: "Local Webhook Preview",
    submit: "创建远程转发 (-R)",
  },
  dynamic: {
    flag: "-D",
    label: "SOCKS5 -D",
    tone: "success",
    nameExample: "Dev SOCKS5 Proxy",
    submit: "启动 SOCKS5 代理 (-D)",
  },
};
