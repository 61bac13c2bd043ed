import { Plus, Trash2, Zap } from "lucide-react";
import type { LoginTriggerRule } from "@/platform";
import { makeUiId } from "@/store";
import { Button, Checkbox, IconButton, Note, Section, TextField } from "@/ui";
import type { HostEditor } from "./host-form";
import { ListRows, type RowEdit } from "./list-rows";

const blankTrigger = {
  name: "自定义规则",
  expect: "",
  send: "",
  isRegex: false,
  autoEnter: true,
  once: true,
  maskSecret: false,
  enabled: true,
};

const presets: Record<string, Partial<LoginTriggerRule>> = {
  "自动 sudo 输密": { name: "自动 sudo 密码", expect: "[sudo] password for", send: "{{password}}", maskSecret: true },
  "华为/H3C 关分页": { name: "华为/H3C 关闭分页", expect: ">", send: "screen-length 0 temporary" },
  "--More-- 自动翻页": {
    name: "自动翻页",
    expect: "--\\s*More\\s*--",
    send: " ",
    isRegex: true,
    autoEnter: false,
    once: false,
  },
  "Cisco enable 提权": { name: "Cisco Enable", expect: ">", send: "enable" },
};

const switches = [
  ["isRegex", "正则"],
  ["autoEnter", "自动回车"],
  ["once", "仅触发一次"],
  ["maskSecret", "密文存储"],
] as const;

interface TriggerRowProps extends RowEdit<LoginTriggerRule> {
  trigger: LoginTriggerRule;
  /** The vault holds this rule's reply, which an empty field keeps. */
  hasStoredReply: boolean;
}

function TriggerRow({ trigger, hasStoredReply, change, remove }: TriggerRowProps) {
  return (
    <li
      aria-label={trigger.name}
      className="grid grid-cols-[auto_1fr_1fr_auto] items-center gap-1.5 rounded-md border p-2"
    >
      <Checkbox hideLabel label="启用规则" checked={trigger.enabled} onChange={(enabled) => change({ enabled })} />
      <TextField
        hideLabel
        compact
        mono
        label="等待提示文本"
        placeholder="等待提示文本 / 正则 (Expect)"
        value={trigger.expect}
        onChange={(expect) => change({ expect })}
      />
      <TextField
        hideLabel
        compact
        mono
        label="发送内容"
        type={trigger.maskSecret ? "password" : "text"}
        placeholder={
          hasStoredReply && trigger.maskSecret ? "已加密保存密文（留空保持不变）" : "发送内容 (Send，如 {{password}})"
        }
        value={trigger.send}
        onChange={(send) => change({ send })}
      />
      <IconButton icon={Trash2} tone="danger" label="删除触发器" onClick={remove} />
      <div className="col-span-3 col-start-2 flex flex-wrap gap-x-4 gap-y-1 text-secondary">
        {switches.map(([key, label]) => (
          <Checkbox key={key} label={label} checked={trigger[key]} onChange={(on) => change({ [key]: on })} />
        ))}
      </div>
    </li>
  );
}

export function LoginTriggers({ saved, bind }: HostEditor) {
  const { value: triggers, onChange } = bind("loginTriggers");
  const add = (preset?: Partial<LoginTriggerRule>) =>
    onChange([...triggers, { id: makeUiId("trig"), ...blankTrigger, ...preset }]);
  return (
    <Section
      icon={Zap}
      title={`登录自动交互触发器 Expect / Send (${triggers.length})`}
      actions={
        <Button size="sm" icon={Plus} onClick={() => add()}>
          新增
        </Button>
      }
    >
      <div className="flex flex-wrap gap-1.5">
        {Object.entries(presets).map(([label, preset]) => (
          <Button key={label} size="sm" tone="neutral" onClick={() => add(preset)}>
            +{label}
          </Button>
        ))}
      </div>
      {triggers.length > 0 && (
        <Note>
          {
            "发送内容中可使用 {{password}}、{{totp}} 与 {{username}}；勾选「密文存储」后，发送内容仅以加密形式保存在密库中。"
          }
        </Note>
      )}
      <ListRows items={triggers} onChange={onChange}>
        {(trigger, edit) => (
          <TriggerRow
            trigger={trigger}
            hasStoredReply={saved?.loginTriggers.some(({ id, maskSecret }) => id === trigger.id && maskSecret) ?? false}
            {...edit}
          />
        )}
      </ListRows>
    </Section>
  );
}
