import { Copy, Eye, EyeOff, RefreshCw } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { appStore } from "@/store";
import { attempt, Button, copyWithToast, IconButton, TextField } from "@/ui";
import { useMcpSettings } from "./use-mcp-settings";

async function applyPort(typed: string) {
  const port = Number(typed);
  if (!Number.isInteger(port) || port < 1024 || port > 65535) {
    toast.error("MCP 监听端口必须在 1024 - 65535 之间");
    return;
  }
  const save = () => appStore.getState().updateSettings(({ mcp }) => ({ mcp: { ...mcp, port } }));
  if (await attempt("保存设置失败", save)) toast.success(`MCP 端口已更新为 ${port}`);
}

function ListenPortField({ stored }: { stored: number }) {
  const [typed, setTyped] = useState(String(stored));
  return (
    <TextField
      label="本地回环监听 (仅 127.0.0.1)"
      type="number"
      min={1024}
      max={65535}
      mono
      value={typed}
      onChange={setTyped}
      onKeyDown={(event) => event.key === "Enter" && applyPort(typed)}
      trailing={<Button onClick={() => applyPort(typed)}>应用</Button>}
    />
  );
}

function TokenField({ token }: { token: string }) {
  const [shown, setShown] = useState(false);
  const regenerate = () => attempt("重置 Token 失败", appStore.getState().regenerateMcpToken);
  return (
    <TextField
      label="Bearer Token 鉴权密钥 (防跨站与未授权调用)"
      type={shown ? "text" : "password"}
      readOnly
      mono
      className="col-span-2"
      value={token}
      trailing={
        <>
          <IconButton
            size="lg"
            icon={shown ? EyeOff : Eye}
            label={shown ? "隐藏 Token" : "显示 Token"}
            onClick={() => setShown(!shown)}
          />
          <IconButton
            size="lg"
            icon={Copy}
            label="复制 Token"
            onClick={() => copyWithToast(token, "已复制 MCP Bearer Token")}
          />
          <Button icon={RefreshCw} title="轮换新的随机密钥" onClick={regenerate}>
            重置
          </Button>
        </>
      }
    />
  );
}

export function EndpointAccess() {
  const { mcp, token } = useMcpSettings();
  return (
    <div className="grid grid-cols-3 gap-4">
      <ListenPortField key={mcp.port} stored={mcp.port || 17890} />
      <TokenField token={token} />
    </div>
  );
}
