import { ExternalLink } from "lucide-react";
import { Button, openLink } from "@/ui";

export function DocsLink({ url, children }: { url: string; children: string }) {
  return (
    <Button variant="link" icon={ExternalLink} onClick={() => openLink(url)}>
      {children}
    </Button>
  );
}
