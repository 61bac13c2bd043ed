import { Play, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useAppStore } from "@/store";
import { Button, NumberField, SelectField, TextAreaField } from "@/ui";
import { commandTemplates, firstCommand, needsConfirmation } from "./commands";
import type { BatchRun } from "./use-batch-run";

const USUAL_CONCURRENCY = 5;
const USUAL_TIMEOUT_SEC = 45;

interface SourceProps {
  onPick(command: string): void;
}

function Templates({ onPick }: SourceProps) {
  return (
    <div className="flex flex-wrap items-center gap-1.5">
      <span className="text-2xs text-secondary">巡检模板：</span>
      {commandTemplates.map(({ label, command }) => (
        <Button key={label} size="sm" title={command} onClick={() => onPick(command)}>
          {label}
        </Button>
      ))}
    </div>
  );
}

function SnippetList({ onPick }: SourceProps) {
  const snippets = useAppStore((state) => state.snippets);
  if (snippets.length === 0) return null;
  const prompt = { value: -1, label: "从命令片段载入...", disabled: true };
  return (
    <SelectField
      hideLabel
      label="命令片段"
      value={prompt.value}
      options={[prompt, ...snippets.map(({ title }, index) => ({ value: index, label: title }))]}
      onChange={(index) => onPick(snippets[index].command)}
      className="w-38"
    />
  );
}

export function CommandArea({ hostIds, run }: { hostIds: string[]; run: BatchRun }) {
  const [command, setCommand] = useState(firstCommand);
  const [concurrency, setConcurrency] = useState(USUAL_CONCURRENCY);
  const [timeoutSec, setTimeoutSec] = useState(USUAL_TIMEOUT_SEC);
  const [confirming, setConfirming] = useState(false);

  function edit(text: string) {
    setCommand(text);
    setConfirming(false);
  }

  function start({ confirmed }: { confirmed: boolean }) {
    if (hostIds.length === 0) return toast.warning("请先在左侧勾选至少一台 SSH 主机");
    if (!command.trim()) return toast.warning("请输入要批量执行的命令");
    const mustAsk = !confirmed && needsConfirmation(command);
    setConfirming(mustAsk);
    if (mustAsk) return toast.warning("检测到高危指令将在多台主机并发执行，请点击确认按钮继续");
    return run.start({ hostIds, command: command.trim(), concurrency, timeoutSec });
  }

  return (
    <div className="space-y-2 border-b p-3">
      <Templates onPick={edit} />
      <TextAreaField
        mono
        hideLabel
        data-autofocus
        rows={3}
        label="批量命令"
        placeholder="输入要在目标主机上并发执行的非交互 Shell 命令..."
        value={command}
        onChange={edit}
      />
      <div className="flex flex-wrap items-end justify-end gap-2">
        <NumberField
          label="并发数"
          min={1}
          max={20}
          fallback={USUAL_CONCURRENCY}
          value={concurrency}
          onChange={setConcurrency}
          className="w-20"
        />
        <NumberField
          label="单机超时(s)"
          min={5}
          max={300}
          fallback={USUAL_TIMEOUT_SEC}
          value={timeoutSec}
          onChange={setTimeoutSec}
          className="w-24"
        />
        <SnippetList onPick={edit} />
        <span className="grow" />
        {confirming && (
          <Button variant="danger" icon={TriangleAlert} onClick={() => start({ confirmed: true })}>
            确认执行高危命令 ({hostIds.length}台)
          </Button>
        )}
        <Button
          variant="primary"
          icon={Play}
          busy={run.running}
          disabled={hostIds.length === 0}
          onClick={() => start({ confirmed: false })}
        >
          {run.running ? `执行中 (${run.rows.length}/${run.hostCount})` : `并发执行 (${hostIds.length}台)`}
        </Button>
      </div>
    </div>
  );
}
