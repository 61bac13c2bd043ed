import { Zap } from "lucide-react";
import { type SyntheticEvent, useState } from "react";
import { appStore } from "@/store";
import { Button, TextField } from "@/ui";
import { parseQuickAddress } from "./quick-address";

/** Connects to a typed address without saving it. */
export function QuickConnect() {
  const [address, setAddress] = useState("");
  const [password, setPassword] = useState("");
  const [asksPassword, setAsksPassword] = useState(false);

  function submit(event: SyntheticEvent) {
    event.preventDefault();
    const target = parseQuickAddress(address);
    if (!target) return;
    void appStore.getState().quickConnect({ ...target, authType: "password", password });
    setPassword("");
    setAsksPassword(false);
  }

  return (
    <form onSubmit={submit} className="grid grid-cols-[1fr_auto] gap-1.5">
      <TextField
        hideLabel
        compact
        mono
        label="快速连接地址"
        icon={Zap}
        placeholder="root@192.168.1.10:22"
        value={address}
        onChange={setAddress}
        onFocus={() => setAsksPassword(true)}
      />
      {asksPassword && (
        <TextField
          hideLabel
          compact
          type="password"
          label="快速连接密码"
          placeholder="密码 (留空则尝试默认凭证或跳过)"
          value={password}
          onChange={setPassword}
          className="order-last col-span-2"
        />
      )}
      <Button type="submit" variant="primary" size="compact">
        直连
      </Button>
    </form>
  );
}
