import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "./button";
import { Dialog, levels } from "./dialog";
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

export interface DialogChoice<Value> {
  value: Value;
  label: string;
  variant?: "primary" | "danger";
}

export interface ChooseOptions<Value> {
  title: string;
  message: ReactNode;
  /** From the least to the most consequential; the focus starts on "取消". */
  choices: DialogChoice<Value>[];
}

/** Resolves with the value of the button pressed, or null when cancelled or dismissed. */
export function chooseDialog<Value>({ title, message, choices }: ChooseOptions<Value>): Promise<Value | null> {
  return showTransient<Value | null>((finish) => (
    <Dialog
      title={title}
      size="md"
      level={levels.question}
      icon={TriangleAlert}
      tone="warning"
      onClose={() => finish(null)}
      footer={
        <>
          <Button data-autofocus onClick={() => finish(null)}>
            取消
          </Button>
          {choices.map((choice) => (
            <Button key={choice.label} variant={choice.variant} onClick={() => finish(choice.value)}>
              {choice.label}
            </Button>
          ))}
        </>
      }
    >
      <div className="wrap-anywhere select-text text-secondary leading-relaxed">{message}</div>
    </Dialog>
  ));
}
