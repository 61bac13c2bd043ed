import type { ComponentProps, SyntheticEvent } from "react";

/** A form that calls `onSubmit` instead of navigating. For a whole dialog there is the dialog's own `onSubmit`. */
export function Form({ onSubmit, ...rest }: Omit<ComponentProps<"form">, "onSubmit"> & { onSubmit: () => unknown }) {
  function submit(event: SyntheticEvent) {
    event.preventDefault();
    onSubmit();
  }
  return <form onSubmit={submit} {...rest} />;
}
