import { ExternalLink } from "lucide-react";
import { backend } from "@/platform";
import { attempt, Button } from "@/ui";

export const openDocs = (url: string) => attempt("打开链接失败", () => backend.openUrl(url));

export function DocsLink({ url, children }: { url: string; children: string }) {
  return (
    <Button variant="link" icon={ExternalLink} onClick={() => openDocs(url)}>
      {children}
    </Button>
  );
}
