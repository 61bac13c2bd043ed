import { ChevronRight } from "lucide-react";
import { useState } from "react";
import { readablePath } from "@/lib/paths";
import { TextField } from "@/ui";
import { LineForm } from "../fields";
import { pathSegments } from "./paths";

interface PathBarProps {
  label: string;
  path: string;
  onGo: (path: string) => unknown;
}

/**
 * Starts wider than the filter beside it and gives way with it, so that a narrow pane still shows a path's last
 * folder and not only the filter.
 */
const WIDTH = "min-w-0 grow basis-40";

/** The path as a row of buttons, which a double click turns into a field. */
export function PathBar({ label, path, onGo }: PathBarProps) {
  const [draft, setDraft] = useState<string | null>(null);

  function submit() {
    if (draft?.trim() && draft !== path) onGo(draft.trim());
    setDraft(null);
  }

  if (draft !== null) {
    return (
      <LineForm onSubmit={submit} className={WIDTH}>
        <TextField
          compact
          mono
          hideLabel
          autoFocus
          label={label}
          className="grow"
          value={draft}
          onChange={setDraft}
          onFocus={(event) => event.target.select()}
          onBlur={() => setDraft(null)}
          onKeyDown={(event) => event.key === "Escape" && setDraft(null)}
        />
      </LineForm>
    );
  }
  return (
    // Reversed, so that a long path shows its end.
    <nav
      aria-label={label}
      title={path}
      className={`no-scrollbar flex h-7 cursor-text flex-row-reverse overflow-x-auto rounded-md border bg-void font-mono-code text-2xs ${WIDTH}`}
      onDoubleClick={() => setDraft(path)}
    >
      <div className="flex shrink-0 grow items-center pr-6 pl-1">
        {pathSegments(path).map((segment, index) => (
          <span key={segment.path} className="flex items-center text-secondary last:text-primary">
            {index > 0 && <ChevronRight size={10} className="text-muted" />}
            <button
              type="button"
              className="whitespace-pre rounded px-1 py-0.5 hover:bg-hover hover:text-accent"
              onClick={() => segment.path !== path && onGo(segment.path)}
            >
              {readablePath(segment.label)}
            </button>
          </span>
        ))}
      </div>
    </nav>
  );
}
