import { useState } from "react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { Button, Form, Notice, Segmented, TextField, toastMessage, useBusy } from "@/ui";
import { LegalLink } from "../legal/legal-link";
import type { Account } from "./use-account";

const modes = {
  login: {
    name: { label: "用户名 / 邮箱", placeholder: "输入用户名或邮箱" },
    password: "输入登录密码",
    submit: "立即登录",
    greeting: "欢迎回来，",
  },
  register: {
    name: { label: "用户名（至少 3 位）", placeholder: "字母/数字/下划线" },
    password: "至少 6 位密码",
    submit: "注册并登录",
    greeting: "注册成功，欢迎 ",
  },
};

const modeOptions = [
  { value: "login", label: "登录通行证" },
  { value: "register", label: "注册新账号" },
] as const;

export function SignInForm({ account }: { account: Account }) {
  const [mode, setMode] = useState<keyof typeof modes>("login");
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, whileBusy] = useBusy();
  const texts = modes[mode];

  async function submit() {
    const status = await (mode === "login"
      ? backend.loginMakerAccount(name.trim(), password)
      : backend.registerMakerAccount(name.trim(), password, email.trim()));
    toast.success(`${texts.greeting}${status.name}`);
    account.showSignedIn(status);
    await account.refresh();
  }

  return (
    <>
      <Notice>
        请先登录 <strong className="font-semibold text-primary">Tessaron 统一通行证</strong>
        （官网门户与全部客户端通用）后再提交意见建议或接收官方工单回复。Tessaron 主机与密库仍 100%
        保持本地隔离，绝不随账号上传。
      </Notice>
      <Segmented label="登录或注册" value={mode} options={modeOptions} onChange={setMode} />
      <Form className="space-y-3" onSubmit={() => whileBusy(submit).catch(toastMessage)}>
        <TextField required data-autofocus {...texts.name} value={name} onChange={setName} />
        {mode === "register" && (
          <TextField
            type="email"
            label="电子邮箱（选填，用于接收通知）"
            placeholder="name@example.com"
            value={email}
            onChange={setEmail}
          />
        )}
        <TextField
          required
          type="password"
          label="密码"
          placeholder={texts.password}
          value={password}
          onChange={setPassword}
        />
        <div className="flex flex-wrap items-center gap-1.5 text-2xs text-muted">
          登录即同意 <LegalLink doc="terms">服务条款</LegalLink> 与 <LegalLink doc="privacy">隐私政策</LegalLink>
          <Button type="submit" variant="primary" className="ml-auto" busy={busy}>
            {busy ? "处理中..." : texts.submit}
          </Button>
        </div>
      </Form>
    </>
  );
}
