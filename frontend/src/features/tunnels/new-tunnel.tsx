import { Plus } from "lucide-react";
import { type FormEvent, useState } from "react";
import { toast } from "sonner";
import type { TunnelKind } from "@/platform";
import { appStore, selectActiveTab, supportsSftp, useAppStore } from "@/store";
import { Button, SelectField, TextField, useBusy } from "@/ui";
import { kinds } from "./kinds";
import { RouteFields } from "./route-fields";
import { formProblem, initialForm, presets, type TunnelForm, toRequest, withKind } from "./tunnel-form";

/** The session for a new tunnel: the user's pick until the active tab's session changes, and always a usable one. */
function useTargetSession() {
  const sessions = useAppStore((state) =>
    Object.values(state.sessions).filter((session) => session.status === "connected" && supportsSftp(session)),
  );
  const activeId = useAppStore((state) => selectActiveTab(state)?.primarySessionId);
  const [choice, setChoice] = useState({ activeId, id: activeId });
  if (choice.activeId !== activeId) setChoice({ activeId, id: activeId });
  const target = sessions.find(({ sessionId }) => sessionId === choice.id) ?? sessions.at(0);
  return { sessions, targetId: target?.sessionId, choose: (id: string) => setChoice({ activeId, id }) };
}

export function NewTunnel() {
  const { sessions, targetId, choose } = useTargetSession();
  const [form, setForm] = useState(initialForm);
  const [submitting, whileSubmitting] = useBusy();
  const change = (fields: Partial<TunnelForm>) => setForm((old) => ({ ...old, ...fields }));
  const options = sessions.map(({ sessionId, label, hostLabel }) => ({
    value: sessionId,
    label: `${label} (${hostLabel})`,
  }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!targetId) return toast.error("请先连接一台 SSH 或演示服务器");
    const problem = formProblem(form);
    if (problem) return toast.error(problem);
    if (await whileSubmitting(() => appStore.getState().createTunnel(toRequest(form, targetId)))) change({ name: "" });
  }

  return (
    <form noValidate onSubmit={submit} className="flex flex-col gap-2 border-b p-3">
      <div className="flex gap-1">
        {(Object.keys(kinds) as TunnelKind[]).map((kind) => (
          <Button
            key={kind}
            size="sm"
            className="grow"
            tone={kinds[kind].tone}
            pressed={kind === form.kind}
            onClick={() => setForm(withKind(form, kind))}
          >
            {kinds[kind].label}
          </Button>
        ))}
      </div>
      <div className="flex flex-wrap justify-between gap-x-2 px-0.5">
        {Object.entries(presets).map(([label, preset]) => (
          <Button key={label} variant="link" onClick={() => setForm(preset)}>
            {label}
          </Button>
        ))}
      </div>
      <SelectField
        compact
        label="目标 SSH 会话"
        disabled={!targetId}
        value={targetId ?? ""}
        options={targetId ? options : [{ value: "", label: "暂无已连接的 SSH 会话" }]}
        onChange={choose}
      />
      <TextField
        compact
        hideLabel
        label="隧道别名"
        placeholder={`隧道别名 (如: ${kinds[form.kind].nameExample})`}
        value={form.name}
        onChange={(name) => change({ name })}
      />
      <RouteFields form={form} onChange={change} />
      <Button type="submit" variant="primary" className="mt-1" icon={Plus} busy={submitting} disabled={!targetId}>
        {submitting ? "启动中..." : kinds[form.kind].submit}
      </Button>
    </form>
  );
}
