import { ArrowRight, Check, Copy, FileText, ShieldCheck } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { backend } from "@/platform";
import { product } from "@/product";
import { Badge, Button, Dialog, levels, Note, Notice } from "@/ui";
import { type LegalDocId, type LegalSection, legalDocuments, operator } from "./documents";

const COPIED_MS = 1800;

const tabs = [
  { id: "privacy", label: "隐私政策" },
  { id: "terms", label: "用户协议 (EULA)" },
] as const;

const anchorOf = (section: LegalSection) => `legal-${section.id}`;

function CopyContactButton() {
  const [copied, setCopied] = useState(false);
  const timer = useRef(0);
  useEffect(() => () => clearTimeout(timer.current), []);

  async function copy() {
    const address = product.supportEmail;
    try {
      await backend.copyText(address).catch(() => navigator.clipboard.writeText(address));
    } catch {
      return void toast.info(`联系邮箱：${address}`);
    }
    toast.success(`已复制邮箱：${address}`);
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setCopied(false), COPIED_MS);
  }

  return (
    <Button icon={copied ? Check : Copy} onClick={copy}>
      {copied ? "已复制邮箱" : "复制邮箱"}
    </Button>
  );
}

function LegalTable({ headers, rows }: NonNullable<LegalSection["table"]>) {
  return (
    <div className="overflow-x-auto rounded-md border">
      <table className="w-full min-w-160 text-left text-2xs">
        <thead className="bg-elevated text-primary">
          <tr>
            {headers.map((header) => (
              <th key={header} className="whitespace-nowrap px-2.5 py-1.5 font-medium">
                {header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row[0]} className="border-t">
              {headers.map((header, column) => (
                <td key={header} className="px-2.5 py-1.5 align-top first:whitespace-nowrap">
                  {row[column]}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function SectionView({ section, onSwitch }: { section: LegalSection; onSwitch: (tab: LegalDocId) => void }) {
  const { title, paragraphs, bullets, table, crossRef } = section;
  return (
    <section id={anchorOf(section)} className="scroll-mt-4 space-y-2 text-secondary leading-relaxed">
      <h3 className="font-semibold text-[13px] text-primary">{title}</h3>
      {paragraphs?.map((paragraph) => (
        <p key={paragraph}>{paragraph}</p>
      ))}
      {bullets && (
        <ul className="list-disc space-y-1 pl-5">
          {bullets.map((bullet) => (
            <li key={bullet}>{bullet}</li>
          ))}
        </ul>
      )}
      {table && <LegalTable {...table} />}
      {crossRef && (
        <Button variant="link" icon={ArrowRight} onClick={() => onSwitch(crossRef.targetTab)}>
          {crossRef.label}
        </Button>
      )}
    </section>
  );
}

function Contents({ tab, onSwitch }: { tab: LegalDocId; onSwitch: (tab: LegalDocId) => void }) {
  const { updatedAt, sections } = legalDocuments[tab];
  return (
    <nav className="shrink-0 space-y-2 border-b px-5 py-2.5">
      <div className="flex flex-wrap items-center gap-2">
        {tabs.map(({ id, label }) => (
          <Button
            key={id}
            size="compact"
            aria-label={`查看 Tessaron ${label}`}
            pressed={id === tab}
            onClick={() => onSwitch(id)}
          >
            {label}
          </Button>
        ))}
        <Note className="ml-auto">更新与生效日期：{updatedAt} · 内置离线全文</Note>
      </div>
      <div className="flex flex-wrap gap-1">
        {sections.map((section) => (
          <Button
            key={section.id}
            variant="ghost"
            size="sm"
            aria-label={`跳转到${section.title}`}
            onClick={() => document.getElementById(anchorOf(section))?.scrollIntoView({ behavior: "smooth" })}
          >
            {section.title}
          </Button>
        ))}
      </div>
    </nav>
  );
}

function Viewer({ initialTab, onClose }: LegalDocModalProps) {
  const [tab, setTab] = useState(initialTab);
  const { title, version, summary, sections } = legalDocuments[tab];
  return (
    <Dialog
      title={title}
      icon={tab === "privacy" ? ShieldCheck : FileText}
      size="xl"
      level={levels.consent}
      className="h-180"
      bodyClassName="flex flex-col"
      actions={<Badge tone="accent">{version}</Badge>}
      closeLabel="关闭法律文档窗口"
      onClose={onClose}
      toolbar={<Contents tab={tab} onSwitch={setTab} />}
      footer={
        <>
          <Note className="mr-auto select-text">
            运营方：{operator} · {product.makerRegistration} · {product.supportEmail}
          </Note>
          <CopyContactButton />
          <Button variant="primary" onClick={onClose}>
            我知道了
          </Button>
        </>
      }
    >
      <article key={tab} className="select-text space-y-5 overflow-y-auto p-5">
        <Notice tone="accent">{summary}</Notice>
        {sections.map((section) => (
          <SectionView key={section.id} section={section} onSwitch={setTab} />
        ))}
      </article>
    </Dialog>
  );
}

export interface LegalDocModalProps {
  initialTab: LegalDocId;
  onClose: () => void;
}

/** Lies above whichever dialog opened it. */
export function LegalDocModal(props: LegalDocModalProps) {
  return <Viewer key={props.initialTab} {...props} />;
}
