import { Send, Star } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { backend, webViewAgent } from "@/platform";
import { product } from "@/product";
import { appStore } from "@/store";
import { Button, Checkbox, Form, IconButton, Segmented, TextAreaField, TextField, toastMessage, useBusy } from "@/ui";

const categories = [
  { value: "feature", label: "功能建议" },
  { value: "bug", label: "故障 / Bug" },
  { value: "ux", label: "交互体验" },
  { value: "other", label: "其他" },
];

const diagnosticsSummary = () => ({
  app: product.name,
  version: product.version,
  hostCount: appStore.getState().hosts.length,
  userAgent: webViewAgent().slice(0, 120),
});

function Rating({ value, onChange }: { value: number; onChange: (rating: number) => void }) {
  return (
    <div title="满意度评分" className="flex">
      {[1, 2, 3, 4, 5].map((stars) => (
        <IconButton
          key={stars}
          icon={Star}
          label={`${stars} 星`}
          title={undefined}
          aria-pressed={stars === value}
          iconClassName={stars <= value ? "fill-current text-warning" : "text-muted"}
          onClick={() => onChange(stars)}
        />
      ))}
    </div>
  );
}

export function FeedbackForm({ email, onSent }: { email: string; onSent: () => void }) {
  const [category, setCategory] = useState("feature");
  const [rating, setRating] = useState(5);
  const [title, setTitle] = useState("");
  const [content, setContent] = useState("");
  const [contact, setContact] = useState(email);
  const [includeDiagnostics, setIncludeDiagnostics] = useState(true);
  const [busy, whileBusy] = useBusy();

  async function submit() {
    if (content.trim().length < 4) return void toast.error("反馈内容请至少填写 4 个字");
    const reply = await backend.submitAppFeedback({
      category,
      rating,
      title: title.trim(),
      content: content.trim(),
      contact: contact.trim(),
      includeDiagnostics,
      diagnosticsSummary: includeDiagnostics ? diagnosticsSummary() : undefined,
    });
    const ticket = reply.data?.ticket_no;
    toast.success(ticket ? `反馈已提交（工单号 ${ticket}）` : "反馈已提交，感谢您的宝贵建议");
    setTitle("");
    setContent("");
    onSent();
  }

  return (
    <Form className="space-y-3" onSubmit={() => whileBusy(submit).catch(toastMessage)}>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <Segmented label="反馈类别" value={category} options={categories} onChange={setCategory} />
        <Rating value={rating} onChange={setRating} />
      </div>
      <TextField
        hideLabel
        label="标题"
        placeholder="简短标题（选填，例如：SFTP 断点续传建议）"
        maxLength={120}
        value={title}
        onChange={setTitle}
      />
      <TextAreaField
        hideLabel
        required
        label="反馈内容"
        placeholder="请详细描述您遇到的问题、复现步骤或功能优化建议（至少 4 个字）..."
        rows={4}
        maxLength={2000}
        value={content}
        onChange={setContent}
      />
      <TextField
        hideLabel
        label="联系方式"
        placeholder="联系方式（邮箱/微信，选填）"
        maxLength={120}
        value={contact}
        onChange={setContact}
      />
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Checkbox
          label="附带脱敏运行摘要（版本号/系统架构，不含主机与凭据）"
          checked={includeDiagnostics}
          onChange={setIncludeDiagnostics}
        />
        <Button type="submit" variant="primary" icon={Send} busy={busy}>
          {busy ? "提交中..." : "提交反馈"}
        </Button>
      </div>
    </Form>
  );
}
