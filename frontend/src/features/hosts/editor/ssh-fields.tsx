import { KeyRound, Lock, ShieldCheck } from "lucide-react";
import { useMemo } from "react";
import { type AuthType, backend } from "@/platform";
import { useStoreFields } from "@/store";
import {
  attempt,
  Button,
  Checkbox,
  type Choice,
  FieldGroup,
  Notice,
  Segmented,
  SelectField,
  TextAreaField,
  TextField,
} from "@/ui";
import { isSshHost } from "../inventory/host-filter";
import type { HostEditor } from "./host-form";

const authTypes: Choice<AuthType>[] = [
  { value: "password", label: "密码认证", icon: Lock },
  { value: "private_key", label: "SSH 私钥", icon: KeyRound },
  { value: "agent", label: "SSH Agent", icon: ShieldCheck },
];
const termTypes = ["xterm-256color", "xterm", "vt100", "linux"].map((value) => ({ value, label: value }));

function PasswordField({ saved, bind }: HostEditor) {
  return (
    <TextField
      type="password"
      label={saved?.hasPassword ? "登录密码 (已保存加密密码，留空保持不变)" : "登录密码"}
      placeholder={saved?.hasPassword ? "••••••••" : "输入 SSH 密码"}
      {...bind("password")}
    />
  );
}

function PrivateKeyFields({ saved, change, bind }: HostEditor) {
  const pickFile = () =>
    attempt("选择私钥文件失败", async () => {
      const privateKeyPath = await backend.pickPrivateKeyFile();
      if (privateKeyPath) change({ privateKeyPath });
    });
  return (
    <>
      <TextField
        mono
        label="私钥文件路径"
        placeholder="~/.ssh/id_ed25519"
        trailing={
          <Button className="font-sans" onClick={pickFile}>
            选择
          </Button>
        }
        {...bind("privateKeyPath")}
      />
      <TextAreaField
        mono
        rows={2}
        label="或直接粘贴私钥内容 (OpenSSH / PEM)"
        placeholder={
          saved?.hasPrivateKeyPem ? "已加密保存私钥 PEM (留空保持不变)" : "-----BEGIN OPENSSH PRIVATE KEY-----"
        }
        {...bind("privateKeyPem")}
      />
      <TextField
        type="password"
        label="私钥口令 (Passphrase，可选)"
        placeholder="无口令请留空"
        {...bind("passphrase")}
      />
    </>
  );
}

function AgentNote() {
  return (
    <Notice tone="accent" icon={ShieldCheck}>
      使用系统中正在运行的 SSH Agent 登录（OpenSSH ssh-agent、Windows OpenSSH Agent、其他兼容 Agent 及
      Pageant），支持证书与硬件密钥；私钥始终留在 Agent 中，不会进入本程序的存储。
    </Notice>
  );
}

const credentialFields = { password: PasswordField, private_key: PrivateKeyFields, agent: AgentNote };

export function LoginFields(editor: HostEditor) {
  const { form, saved, change, bind } = editor;
  const { setKeyManagerOpen } = useStoreFields("setKeyManagerOpen");
  const Credentials = credentialFields[form.authType];
  return (
    <div className="space-y-3 rounded-lg border p-3.5">
      <FieldGroup
        label="认证方式 (本地 AES-256-GCM 加密存储)"
        action={
          <Button variant="link" onClick={() => setKeyManagerOpen(true)}>
            打开用户密钥管理器
          </Button>
        }
      >
        <Segmented label="认证方式" options={authTypes} {...bind("authType")} />
      </FieldGroup>
      <Credentials {...editor} />
      <TextField
        type="password"
        label="TOTP 二次验证密钥 (可选，加密存储自动填 6 位 OTP)"
        placeholder={
          saved?.hasTotpSecret ? "已加密保存 TOTP 密钥（留空保持不变）" : "Base32 密钥或 otpauth://totp/... URI"
        }
        disabled={form.clearTotp}
        action={
          saved?.hasTotpSecret && (
            <Checkbox label="清除已存密钥" checked={form.clearTotp} onChange={(clearTotp) => change({ clearTotp })} />
          )
        }
        {...bind("totpSecret")}
      />
      <div className="grid gap-2 sm:grid-cols-2">
        <Checkbox
          label="兼容旧设备算法 (SHA-1/CBC)"
          checked={form.legacyCompat}
          onChange={(legacyCompat) => change({ legacyCompat })}
        />
        <Checkbox
          label="启用 SSH Agent 转发 (ssh -A)"
          title="开启 ssh -A 代理转发，在远端或跳板机免放私钥即可拉取 Git / 二次 SSH"
          checked={form.forwardAgent}
          onChange={(forwardAgent) => change({ forwardAgent })}
        />
      </div>
    </div>
  );
}

export function RouteFields({ saved, bind }: HostEditor) {
  const { hosts } = useStoreFields("hosts");
  const jumpHosts = useMemo(() => {
    const usable = hosts.filter((host) => host.id !== saved?.id && !host.id.startsWith("demo-") && isSshHost(host));
    return [
      { value: "", label: "直连 (不使用跳板机)" },
      ...usable.map(({ id, name, host }) => ({ value: id, label: `${name} (${host})` })),
    ];
  }, [hosts, saved]);
  return (
    <div className="grid gap-3 sm:grid-cols-3">
      <SelectField label="跳板机 (Bastion / ProxyJump)" options={jumpHosts} {...bind("jumpHostId")} />
      <TextField
        mono
        label="代理服务器 (HTTP / SOCKS5)"
        placeholder="socks5://127.0.0.1:1080"
        title={
          saved?.proxyUrl
            ? "若代理含账密且未修改，将保留已加密存储的凭证；清空可移除代理"
            : "支持 socks5://用户名:密码@地址:端口 与 http://地址:端口"
        }
        {...bind("proxyUrl")}
      />
      <SelectField label="终端类型 (TERM)" options={termTypes} {...bind("termType")} />
    </div>
  );
}
