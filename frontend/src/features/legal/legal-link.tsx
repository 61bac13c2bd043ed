import { type ComponentType, useState } from "react";
import { Button, type ButtonProps, lazyScreen } from "@/ui";
import type { LegalDocId } from "./documents";
import type { LegalDocModalProps } from "./legal-doc-modal";

const LegalDocModal: ComponentType<LegalDocModalProps> = lazyScreen(() => import("./legal-doc-modal"), "LegalDocModal");

/** A link that opens one of the legal documents inside the program. */
export function LegalLink({ doc, ...button }: ButtonProps & { doc: LegalDocId }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="link" onClick={() => setOpen(true)} {...button} />
      {open && <LegalDocModal initialTab={doc} onClose={() => setOpen(false)} />}
    </>
  );
}
