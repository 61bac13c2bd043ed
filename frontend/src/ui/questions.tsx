import { TriangleAlert } from "lucide-react";
import { type ReactNode, useState } from "react";
import { Button } from "./button";
import { Dialog, levels } from "./dialog";
import { TextField } from "./field";
import { showTransient } from "./transient";

export interface ConfirmOptions {
  title: string;
  message?: ReactNode;
  confirmLabel?: string;
  /** For what cannot be undone: a red button, and the focus starts on "取消". */
  danger?: boolean;
}

/** Resolves true when confirmed, false when cancelled or dismissed. */
export function confirmDialog({ title, message, confirmLabel = "确认", danger }: ConfirmOptions): Promise<boolean> {
  return showTransient((finish) => (
    <Dialog
      title={title}
      size="sm"
      level={levels.question}
      icon={danger ? TriangleAlert : undefined}
      tone={danger ? "danger" : "accent"}
      onClose={() => finish(false)}
      footer={
        <>
          <Button data-autofocus={danger || undefined} onClick={() => finish(false)}>
            取消
          </Button>
          <Button data-autofocus variant={danger ? "danger" : "primary"} onClick={() => finish(true)}>
            {confirmLabel}
          </Button>
        </>
      }
    >
      {message && (
        <div className="wrap-anywhere select-text whitespace-pre-line text-secondary leading-relaxed">{message}</div>
      )}
    </Dialog>
  ));
}

export interface PromptOptions {
  title: string;
  label: string;
  initial?: string;
  placeholder?: string;
  confirmLabel?: string;
}

function Prompt({
  title,
  label,
  initial = "",
  placeholder,
  confirmLabel = "确定",
  finish,
}: PromptOptions & { finish: (text: string | null) => void }) {
  const [text, setText] = useState(initial);
  return (
    <Dialog
      title={title}
      size="sm"
      level={levels.question}
      onClose={() => finish(null)}
      onSubmit={() => finish(text.trim())}
      footer={
        <>
          <Button onClick={() => finish(null)}>取消</Button>
          <Button type="submit" variant="primary" disabled={!text.trim()}>
            {confirmLabel}
          </Button>
        </>
      }
    >
      <TextField
        data-autofocus
        label={label}
        placeholder={placeholder}
        value={text}
        onChange={setText}
        onFocus={(event) => event.target.select()}
      />
    </Dialog>
  );
}

/** Resolves with the trimmed text, which is never empty, or with null when cancelled. */
export function promptDialog(options: PromptOptions): Promise<string | null> {
  return showTransient((finish) => <Prompt {...options} finish={finish} />);
}
