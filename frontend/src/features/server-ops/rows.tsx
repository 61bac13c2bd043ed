/** What the lists of containers, services and jobs are made of. */
import type { ReactNode } from "react";
import { cx, EmptyState, IconButton, type IconButtonProps } from "@/ui";
import type { RemoteList } from "./use-remote-list";

interface RowsProps {
  list: RemoteList<unknown>;
  whileLoading: string;
  whenEmpty?: string;
  children: ReactNode;
}

/** The rows, or why there are none. */
export function Rows({ list: { rows, loading, error }, whileLoading, whenEmpty, children }: RowsProps) {
  if (rows?.length) return <ul className="min-h-0 divide-y overflow-y-auto">{children}</ul>;
  const reason = error ?? (loading ? whileLoading : rows && whenEmpty);
  return reason ? <EmptyState title={reason} className="wrap-anywhere min-h-0 grow py-0!" /> : null;
}

interface RowProps {
  /** The first line. */
  heading: ReactNode;
  detail: string;
  mono?: boolean;
  faded?: boolean;
  /** The row's buttons. */
  children: ReactNode;
}

export function Row({ heading, detail, mono, faded, children }: RowProps) {
  return (
    <li className={cx("flex items-center gap-0.5 px-1 py-1 text-2xs hover:bg-hover/60", faded && "opacity-55")}>
      <div className="min-w-0 grow">
        <div className="flex items-center gap-1.5">{heading}</div>
        {detail && (
          <p title={detail} className={cx("truncate", mono ? "select-text font-mono-code" : "text-secondary")}>
            {detail}
          </p>
        )}
      </div>
      {children}
    </li>
  );
}

export const RowButton = (props: IconButtonProps) => <IconButton size="sm" {...props} />;
