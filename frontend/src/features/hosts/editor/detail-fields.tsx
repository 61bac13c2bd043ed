import { safeColor } from "@/lib/style-values";
import { FieldGroup, NumberField, SelectField, TextField } from "@/ui";
import { type HostEditor, hostColors } from "./host-form";

const encodings = [
  { value: "utf-8", label: "UTF-8 (默认)" },
  { value: "gb18030", label: "GB18030 / GBK" },
  { value: "gbk", label: "GBK" },
  { value: "big5", label: "Big5 (繁体)" },
];

export function DetailFields({ form, change, bind }: HostEditor) {
  return (
    <div className="grid gap-3 sm:grid-cols-3">
      <SelectField label="终端字符编码" options={encodings} {...bind("encoding")} />
      <TextField
        mono
        label="登录后自动执行命令 (Startup Command)"
        placeholder="例如: cd /var/www && ls -la"
        className="sm:col-span-2"
        {...bind("startupCommand")}
      />
      <NumberField label="心跳 (秒)" min={0} max={300} {...bind("keepaliveSec")} />
      <FieldGroup label="色标">
        <div className="flex h-8 items-center gap-2.5 px-1">
          {hostColors.map((colorTag) => (
            <button
              key={colorTag}
              type="button"
              aria-label={colorTag}
              aria-pressed={colorTag === form.colorTag}
              onClick={() => change({ colorTag })}
              style={{ color: safeColor(colorTag) }}
              className="size-4.5 rounded-full bg-current ring-offset-surface focus-visible:outline-offset-4 aria-pressed:ring-2 aria-pressed:ring-offset-2"
            />
          ))}
        </div>
      </FieldGroup>
      <TextField label="标签 (逗号分隔，支持搜索过滤)" placeholder="例如: prod, gpu, k8s" {...bind("tags")} />
      <TextField
        label="备注信息 (Notes)"
        placeholder="机房位置 / 用途说明 / 责任人..."
        className="sm:col-span-3"
        {...bind("notes")}
      />
    </div>
  );
}
