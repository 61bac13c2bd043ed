import { Bold, Highlighter, Plus, Regex, RotateCcw, Trash2 } from "lucide-react";
import { type SyntheticEvent, useState } from "react";
import { toast } from "sonner";
import { safeColor } from "@/lib/style-values";
import { defaultHighlightRules, type HighlightRule } from "@/platform";
import { appStore, makeUiId, useAppStore } from "@/store";
import { attempt, Button, Checkbox, ColorField, cx, IconButton, Section, TextField } from "@/ui";
import { validateHighlightPattern } from "../terminal/highlight-rules";

/** `change` is given the rules as earlier saves left them. True when the result was saved. */
function saveRules(change: (rules: HighlightRule[]) => HighlightRule[]) {
  return attempt("保存设置失败", () =>
    appStore.getState().updateSettings(({ highlightRules }) => ({ highlightRules: change(highlightRules) })),
  );
}

async function restoreDefaults() {
  if (await saveRules(() => defaultHighlightRules)) toast.success("已恢复 5 条默认运维关键字高亮规则");
}

function RuleRow({ rule }: { rule: HighlightRule }) {
  const change = (patch: Partial<HighlightRule>) =>
    saveRules((rules) => rules.map((other) => (other.id === rule.id ? { ...other, ...patch } : other)));
  const pattern = rule.isRegex ? `/${rule.pattern}/` : rule.pattern;
  return (
    <li aria-label={rule.name} className="flex items-center gap-2.5 py-1.5 pr-1.5 pl-3">
      <Checkbox
        hideLabel
        label={`启用 ${rule.name}`}
        checked={rule.enabled}
        onChange={(enabled) => change({ enabled })}
      />
      <ColorField label="修改高亮前景色" value={rule.color} onChange={(color) => change({ color })} />
      <span
        style={{ color: safeColor(rule.color) }}
        className={cx("w-40 shrink-0 truncate", rule.bold && "font-bold", !rule.enabled && "opacity-50")}
      >
        {rule.name}
      </span>
      <code title={pattern} className="min-w-0 grow select-text truncate text-2xs text-secondary">
        {pattern}
      </code>
      <IconButton
        icon={Bold}
        size="sm"
        label="切换加粗"
        pressed={rule.bold}
        onClick={() => change({ bold: !rule.bold })}
      />
      <IconButton
        icon={Trash2}
        size="sm"
        tone="danger"
        label="删除规则"
        onClick={() => saveRules((rules) => rules.filter(({ id }) => id !== rule.id))}
      />
    </li>
  );
}

function NewRuleForm() {
  const [draft, setDraft] = useState({ name: "", pattern: "", color: "#0284C7", isRegex: true, bold: true });
  const change = (patch: Partial<typeof draft>) => setDraft((current) => ({ ...current, ...patch }));

  async function submit(event: SyntheticEvent) {
    event.preventDefault();
    const pattern = draft.pattern.trim();
    const refusal = validateHighlightPattern(pattern, draft.isRegex);
    if (refusal) return void toast.error(refusal);
    const rule = {
      ...draft,
      id: makeUiId("hl"),
      name: draft.name.trim() || pattern,
      pattern,
      background: null,
      enabled: true,
    };
    if (!(await saveRules((rules) => [...rules, rule]))) return;
    change({ name: "", pattern: "" });
    toast.success(`已添加高亮规则「${rule.name}」`);
  }

  return (
    <form onSubmit={submit} className="flex items-center gap-2">
      <TextField
        hideLabel
        label="规则名称"
        placeholder="规则名称"
        value={draft.name}
        onChange={(name) => change({ name })}
        className="w-40"
      />
      <TextField
        hideLabel
        mono
        label="匹配表达式"
        placeholder="匹配正则或关键字 (如: OOM|Killed)"
        value={draft.pattern}
        onChange={(pattern) => change({ pattern })}
        className="grow"
      />
      <ColorField label="新规则的颜色" value={draft.color} onChange={(color) => change({ color })} />
      <IconButton
        icon={Regex}
        label="切换正则表达式模式"
        pressed={draft.isRegex}
        onClick={() => change({ isRegex: !draft.isRegex })}
      />
      <IconButton icon={Bold} label="加粗" pressed={draft.bold} onClick={() => change({ bold: !draft.bold })} />
      <Button type="submit" variant="primary" icon={Plus} title="添加规则" />
    </form>
  );
}

export function HighlightRulesSection() {
  const rules = useAppStore((state) => state.settings.highlightRules);
  return (
    <Section
      icon={Highlighter}
      title={`关键字高亮规则 (${rules.length})`}
      actions={
        <Button size="sm" icon={RotateCcw} onClick={restoreDefaults}>
          恢复默认规则
        </Button>
      }
    >
      <ul className="divide-y rounded-md border empty:hidden">
        {rules.map((rule) => (
          <RuleRow key={rule.id} rule={rule} />
        ))}
      </ul>
      <NewRuleForm />
    </Section>
  );
}
