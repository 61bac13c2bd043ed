import { Server } from "lucide-react";
import { useState } from "react";
import type { HostProtocol, HostView } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Button, type Choice, Dialog, FieldGroup, Segmented, TextField, useBusy } from "@/ui";
import { NetworkFields, SerialFields } from "./editor/address-fields";
import { AutoTunnels } from "./editor/auto-tunnels";
import { DetailFields } from "./editor/detail-fields";
import { formOf, type HostEditor, type HostForm, inputOf, protocolChange } from "./editor/host-form";
import { LoginTriggers } from "./editor/login-triggers";
import { LoginFields, RouteFields } from "./editor/ssh-fields";

const protocols: Choice<HostProtocol>[] = [
  { value: "ssh", label: "SSH" },
  { value: "telnet", label: "Telnet" },
  { value: "serial", label: "串口" },
];

function useHostEditor(saved: HostView | null): HostEditor {
  const [form, setForm] = useState(() => formOf(saved));
  const change = (patch: Partial<HostForm>) => setForm((current) => ({ ...current, ...patch }));
  return { form, saved, change, bind: (key) => ({ value: form[key], onChange: (value) => change({ [key]: value }) }) };
}

function HostDialog({ saved }: { saved: HostView | null }) {
  const { saveHost, closeHostModal } = useStoreFields("saveHost", "closeHostModal");
  const editor = useHostEditor(saved);
  const [saving, whileSaving] = useBusy();
  const { form, change, bind } = editor;
  const ssh = form.protocol === "ssh";
  const serial = form.protocol === "serial";

  function save() {
    if (form.host.trim()) void whileSaving(() => attempt("保存主机失败", () => saveHost(inputOf(form, saved))));
  }

  return (
    <Dialog
      title={saved ? "编辑服务器连接" : "新建服务器连接"}
      icon={Server}
      size="lg"
      onClose={closeHostModal}
      onSubmit={save}
      footer={
        <>
          <Button onClick={closeHostModal}>取消</Button>
          <Button type="submit" variant="primary" busy={saving}>
            {saving ? "保存中..." : "保存主机"}
          </Button>
        </>
      }
    >
      <div className="grid gap-3 sm:grid-cols-3">
        <FieldGroup label="连接协议">
          <Segmented
            label="协议"
            options={protocols}
            value={form.protocol}
            onChange={(protocol) => change(protocolChange(form, protocol))}
          />
        </FieldGroup>
        <TextField
          label="显示名称"
          placeholder={serial ? "核心交换机 Console" : "例如: 华东生产 API-01"}
          {...bind("name")}
        />
        <TextField label="所属分组" placeholder="Production / Network" {...bind("group")} />
      </div>
      {serial ? <SerialFields {...editor} /> : <NetworkFields {...editor} />}
      {ssh && <LoginFields {...editor} />}
      {ssh && <RouteFields {...editor} />}
      <DetailFields {...editor} />
      {ssh && <AutoTunnels {...editor} />}
      <LoginTriggers {...editor} />
    </Dialog>
  );
}

/** Creates a saved host or edits the store's `editingHost`. */
export function HostModal() {
  const { editingHost } = useStoreFields("editingHost");
  return <HostDialog key={editingHost?.id} saved={editingHost} />;
}
