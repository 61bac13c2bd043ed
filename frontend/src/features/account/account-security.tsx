import { LogOut, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { Button, Note, Notice, TextField, toastMessage, useBusy } from "@/ui";

export function AccountSecurity({ name, onSignedOut }: { name: string; onSignedOut: () => void }) {
  const [password, setPassword] = useState("");
  const [deleting, whileDeleting] = useBusy();

  async function signOut() {
    await backend.logoutMakerAccount();
    onSignedOut();
    toast.info("已退出 Tessaron 通行证账号");
  }

  async function deleteAccount() {
    if (!password) return void toast.error("请输入当前账号密码以确认注销");
    const confirmation = await backend.deleteMakerAccount(password);
    onSignedOut();
    toast.success(confirmation || "账号已永久注销");
  }

  return (
    <>
      <div className="flex items-center gap-3 rounded-lg border p-3">
        <div className="wrap-anywhere min-w-0 grow">
          <p className="font-semibold">当前账号：{name}</p>
          <Note>退出仅清除本地登录凭证，不影响您本地保存的 SSH 主机与密钥。</Note>
        </div>
        <Button icon={LogOut} onClick={() => signOut().catch(toastMessage)}>
          退出登录
        </Button>
      </div>
      <Notice tone="danger" icon={TriangleAlert}>
        <h3 className="font-semibold">永久注销 Tessaron 通行证账号（个人信息保护法自助注销通道）</h3>
        <p className="mt-1 mb-2 text-secondary">
          注销将立即撤销 Tessaron 统一通行证全部登录令牌并匿名化云端账号标识（不可撤销）。本地 Tessaron
          主机与密库不受影响。
        </p>
        <TextField
          hideLabel
          type="password"
          label="当前登录密码"
          placeholder="输入当前登录密码确认注销"
          value={password}
          onChange={setPassword}
          className="mb-1"
          trailing={
            <Button variant="danger" busy={deleting} onClick={() => whileDeleting(deleteAccount).catch(toastMessage)}>
              {deleting ? "注销中..." : "确认永久注销"}
            </Button>
          }
        />
      </Notice>
    </>
  );
}
