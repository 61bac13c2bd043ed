import { ListChecks, Server, ShieldCheck, Trash2 } from "lucide-react";
import type { McpHostPolicy, McpSettings } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Badge, Checkbox, Dot, IconButton, Note, type Option, Section, SelectField, VisibleText } from "@/ui";
import { useMcpSettings } from "./use-mcp-settings";

const defaultPolicies: Option<McpSettings["defaultPolicy"]>[] = [
  { value: "ask", label: "默认：执行/写操作每次询问（推荐）" },
  { value: "readonly", label: "默认：全局只读（禁止执行与写入）" },
  { value: "allow", label: "默认：允许非高危操作（高危/prod 仍询问）" },
];

const hostPolicyOptions: Option<McpHostPolicy>[] = [
  { value: "inherit", label: "继承默认" },
  { value: "ask", label: "每次询问" },
  { value: "readonly", label: "仅只读" },
  { value: "allow", label: "允许非高危" },
  { value: "deny", label: "禁止访问" },
];

const switches = [
  ["allowExec", "允许 AI 执行命令与脚本（受审批策略约束）"],
  ["allowSftpWrite", "允许 AI 上传与修改远程文件（受审批策略约束）"],
  ["requireApprovalForHighRisk", "高危命令与 prod 生产主机强制人工审批"],
  ["redactOutputSecrets", "返回给 AI 的命令/文件输出自动脱敏凭据"],
  ["allowAdhocConnect", "允许 AI 临时直连未保存主机（默认关闭更安全）"],
  ["autoTrustKnownHosts", "无头模式自动信任新指纹（仅首次）"],
] as const;

const defaultPolicyLabel = "未单独配置策略的主机默认执行与写入模式";

export function PolicySection() {
  const { mcp, change } = useMcpSettings();
  return (
    <Section
      title="AI 操作安全护栏与审批策略（默认执行/写操作需人工确认）"
      icon={ShieldCheck}
      actions={
        <SelectField
          label={defaultPolicyLabel}
          title={defaultPolicyLabel}
          hideLabel
          compact
          value={mcp.defaultPolicy}
          options={defaultPolicies}
          onChange={(defaultPolicy) => change(() => ({ defaultPolicy }))}
        />
      }
    >
      <div className="grid grid-cols-2 gap-x-4 gap-y-2">
        {switches.map(([key, label]) => (
          <Checkbox key={key} label={label} checked={mcp[key]} onChange={(on) => change(() => ({ [key]: on }))} />
        ))}
      </div>
    </Section>
  );
}

export function HostPolicySection() {
  const { hosts } = useStoreFields("hosts");
  const { mcp, change } = useMcpSettings();
  const setPolicy = (hostId: string, policy: McpHostPolicy) =>
    change(({ hostPolicies: { [hostId]: _, ...others } }) => ({
      hostPolicies: policy === "inherit" ? others : { ...others, [hostId]: policy },
    }));
  if (hosts.length === 0) return null;
  return (
    <Section
      title={`按主机细粒度授权（${hosts.length} 台已保存主机）`}
      icon={Server}
      actions={<Note>含 prod/生产 标签的主机变更始终强制询问</Note>}
    >
      <ul className="max-h-48 divide-y overflow-y-auto">
        {hosts.map((host) => (
          <li key={host.id} className="flex items-center gap-2 py-1 pr-1">
            <Dot color={host.colorTag} />
            <span className="truncate font-medium">
              <VisibleText text={host.name} />
            </span>
            <code className="truncate text-2xs text-muted">
              {host.username}@{host.host}
            </code>
            {host.group && <Badge>{host.group}</Badge>}
            <SelectField
              label={host.name}
              hideLabel
              compact
              className="ml-auto w-28 shrink-0"
              value={mcp.hostPolicies[host.id] ?? "inherit"}
              options={hostPolicyOptions}
              onChange={(policy) => setPolicy(host.id, policy)}
            />
          </li>
        ))}
      </ul>
    </Section>
  );
}

export function RememberedSection() {
  const { hosts, removeMcpApprovedPattern } = useStoreFields("hosts", "removeMcpApprovedPattern");
  const { approvedPatterns } = useMcpSettings().mcp;
  const scope = (hostId?: string | null, server?: string | null) =>
    hostId ? (hosts.find((host) => host.id === hostId)?.name ?? hostId) : (server ?? "不适用于任何主机");
  if (approvedPatterns.length === 0) return null;
  return (
    <Section title={`已记住的自动批准规则（${approvedPatterns.length}）`} icon={ListChecks}>
      <ul className="divide-y">
        {approvedPatterns.map(({ id, tool, commandPrefix, hostId, server }) => (
          <li key={id} className="flex items-center gap-2 py-1">
            <code className="wrap-anywhere grow select-text text-2xs">
              {tool} · {commandPrefix} ({scope(hostId, server)})
            </code>
            <IconButton
              icon={Trash2}
              label="撤销该规则"
              size="sm"
              tone="danger"
              onClick={() => attempt("撤销规则失败", () => removeMcpApprovedPattern(id))}
            />
          </li>
        ))}
      </ul>
    </Section>
  );
}
