/** The small parts that both file views are made of. */
import { Eye, EyeOff, File, FileText, Folder, FolderOpen, ListFilter, X } from "lucide-react";
import { type FormEvent, type ReactNode, useState } from "react";
import { isComposing } from "@/lib/keyboard";
import type { LocalFileEntry } from "@/platform";
import { appStore, useAppStore } from "@/store";
import { Button, IconButton, TextField, useBusy } from "@/ui";

const documentName = /\.(ya?ml|json|conf|sh|ts|rs|py|js|env|toml|md|log)$/i;

export function EntryIcon({ entry, open }: { entry: LocalFileEntry; open?: boolean }) {
  if (entry.isDir) {
    const Icon = open ? FolderOpen : Folder;
    return <Icon size={14} className="shrink-0 fill-warning/20 text-warning" />;
  }
  if (documentName.test(entry.name)) return <FileText size={14} className="shrink-0 text-accent" />;
  return <File size={14} className="shrink-0 text-muted" />;
}

/** A form of one line. */
export function LineForm(props: { onSubmit: () => unknown; className?: string; children: ReactNode }) {
  function submit(event: FormEvent) {
    event.preventDefault();
    props.onSubmit();
  }
  return (
    <form onSubmit={submit} className={`flex min-w-0 items-center gap-1 ${props.className ?? ""}`}>
      {props.children}
    </form>
  );
}

interface NameFormProps {
  label: string;
  /** Shows the label inside the empty field instead of before it. */
  asPlaceholder?: boolean;
  initial?: string;
  /** Gets the trimmed name, and resolves with whether the form may close. */
  onSubmit: (name: string) => Promise<boolean>;
  onClose: () => void;
}

export function NameForm({ label, asPlaceholder, initial = "", onSubmit, onClose }: NameFormProps) {
  const [text, setText] = useState(initial);
  const [busy, run] = useBusy();
  async function submit() {
    // A name that was not edited is no new name, even where trimming would make it another file's.
    if (initial !== "" && text === initial) return onClose();
    if (text.trim() && (await run(() => onSubmit(text.trim())))) onClose();
  }
  return (
    <LineForm onSubmit={submit} className="shrink-0 border-b bg-accent/5 px-2 py-1.5">
      {!asPlaceholder && <span className="shrink-0 pr-1 text-2xs text-secondary">{label}</span>}
      <TextField
        compact
        hideLabel
        autoFocus
        className="grow"
        label={label}
        placeholder={asPlaceholder ? label : undefined}
        value={text}
        onChange={setText}
        onFocus={(event) => event.target.select()}
        onKeyDown={(event) => event.key === "Escape" && !isComposing(event.nativeEvent) && onClose()}
      />
      <Button type="submit" size="compact" variant="primary" disabled={busy}>
        确定
      </Button>
      <IconButton icon={X} size="sm" label="取消" onClick={onClose} />
    </LineForm>
  );
}

interface FilterFieldProps {
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  className?: string;
}

export function FilterField(props: FilterFieldProps) {
  const clear = (
    <IconButton icon={X} size="xs" label="清除过滤" className="self-center" onClick={() => props.onChange("")} />
  );
  return (
    <TextField
      compact
      hideLabel
      icon={ListFilter}
      label={props.placeholder}
      trailing={props.value && clear}
      {...props}
    />
  );
}

export function HiddenFilesToggle({ size }: { size?: "sm" }) {
  const shown = useAppStore((state) => state.settings.sftpShowHidden);
  return (
    <IconButton
      size={size}
      icon={shown ? Eye : EyeOff}
      pressed={shown}
      label={shown ? "隐藏点文件" : "显示隐藏文件"}
      onClick={() => appStore.getState().changeSettings({ sftpShowHidden: !shown })}
    />
  );
}
