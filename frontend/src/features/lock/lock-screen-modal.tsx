import { Lock, ShieldCheck } from "lucide-react";
import { type SyntheticEvent, useRef, useState } from "react";
import { backend } from "@/platform";
import { useAppStore, useStoreFields } from "@/store";
import { Button, levels, Overlay, useBusy } from "@/ui";

const TITLE = "Tessaron 工作台已锁定";
const FIELD_LABEL = "输入解锁口令 / PIN";

function LockScreen() {
  const { setAppLocked } = useStoreFields("setAppLocked");
  const [pin, setPin] = useState("");
  const [error, setError] = useState("");
  const [checking, whileChecking] = useBusy();
  const field = useRef<HTMLInputElement>(null);

  async function unlock(event: SyntheticEvent) {
    event.preventDefault();
    if (checking || !pin.trim()) return;
    setError("");
    try {
      // A PIN is stored without the blanks around it.
      if (await whileChecking(() => backend.verifyAppLockPin(pin.trim()))) return setAppLocked(false);
      setError("解锁口令不正确，请重试");
      setPin("");
    } catch (failure) {
      setError(`校验失败：${failure}`);
    }
    field.current?.focus();
  }

  return (
    <Overlay
      label={TITLE}
      level={levels.lock}
      backdropClassName="items-center bg-void/95 backdrop-blur-md"
      className="max-w-95 items-center p-6 text-center"
    >
      <span className="flex size-12 items-center justify-center rounded-full bg-accent-soft text-accent">
        <Lock size={22} />
      </span>
      <h2 className="mt-4 font-semibold text-base">{TITLE}</h2>
      <p className="mt-1 text-secondary">为保护活跃 SSH 会话与凭据密库，请输入解锁口令继续操作</p>
      <form onSubmit={unlock} className="mt-5 flex w-full flex-col gap-3">
        <input
          ref={field}
          data-autofocus
          type="password"
          autoComplete="current-password"
          aria-label={FIELD_LABEL}
          aria-invalid={error !== ""}
          placeholder={FIELD_LABEL}
          value={pin}
          onChange={(event) => {
            setPin(event.target.value);
            setError("");
          }}
          className="h-10 rounded-md border border-strong bg-elevated px-3 text-center text-sm tracking-widest outline-none placeholder:text-muted focus:border-accent focus:ring-2 focus:ring-accent-soft aria-invalid:border-danger"
        />
        {error && (
          <p role="alert" className="wrap-anywhere text-danger">
            {error}
          </p>
        )}
        <Button
          type="submit"
          variant="primary"
          icon={ShieldCheck}
          busy={checking}
          disabled={!pin.trim()}
          className="min-h-9"
        >
          {checking ? "Argon2id 校验中..." : "解锁工作台"}
        </Button>
      </form>
    </Overlay>
  );
}

/** Covers the window and holds the keyboard until the PIN has been given. */
export function LockScreenModal() {
  const locked = useAppStore((state) => state.appLocked && Boolean(state.settings.appLockPinHash));
  return locked && <LockScreen />;
}
