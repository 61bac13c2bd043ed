import { useCallback, useEffect, useEffectEvent, useState } from "react";
import { backend, type SerialPortEntry } from "@/platform";
import { Button, PortField, SelectField, TextField } from "@/ui";
import type { HostEditor } from "./host-form";

const baudRemarks: Record<number, string> = { 9600: "(常见交换机 Console)", 115200: "(默认)" };
const baudRates = [9600, 19_200, 38_400, 57_600, 115_200, 230_400, 460_800, 921_600].map((value) => ({
  value,
  label: `${value} bps ${baudRemarks[value] ?? ""}`,
}));
const dataBits = [8, 7, 6, 5].map((value) => ({ value, label: `${value} bits` }));
const stopBits = [
  { value: 1, label: "1 bit" },
  { value: 2, label: "2 bits" },
];
const parities = [
  { value: "none", label: "无 (None)" },
  { value: "even", label: "偶校验 (Even)" },
  { value: "odd", label: "奇校验 (Odd)" },
];
const flowControls = [
  { value: "none", label: "无 (None)" },
  { value: "hardware", label: "RTS/CTS" },
  { value: "software", label: "XON/XOFF" },
];

export function NetworkFields({ form, bind }: HostEditor) {
  const ssh = form.protocol === "ssh";
  return (
    <div className="grid grid-cols-[2fr_5.5rem_1fr] gap-3">
      <TextField
        required
        mono
        data-autofocus
        label="主机地址 / IP *"
        placeholder="192.168.1.10 或 server.example.com"
        {...bind("host")}
      />
      <PortField label="端口" required={false} {...bind("port")} />
      <TextField
        mono
        required={ssh}
        label={ssh ? "用户名 *" : "用户名 (可选)"}
        placeholder="root"
        {...bind("username")}
      />
    </div>
  );
}

export function SerialFields({ form, change, bind }: HostEditor) {
  const [ports, setPorts] = useState<SerialPortEntry[]>([]);
  const detect = useCallback(() => backend.listSerialPorts().then(setPorts, () => setPorts([])), []);
  const offer = useEffectEvent((path: string) => form.host.trim() || change({ host: path }));
  useEffect(() => void detect(), [detect]);
  useEffect(() => {
    if (ports.length > 0) offer(ports[0].path);
  }, [ports]);

  const detected = [{ value: "", label: "已检测串口..." }, ...ports.map(({ path, label }) => ({ value: path, label }))];
  return (
    <div className="grid grid-cols-4 gap-3">
      <TextField
        required
        mono
        data-autofocus
        label="串口设备路径 (COM / ttyUSB / cu.*) *"
        placeholder="COM3 或 /dev/ttyUSB0"
        action={
          <Button variant="link" onClick={detect}>
            刷新串口 ({ports.length})
          </Button>
        }
        trailing={
          ports.length > 0 && (
            <SelectField
              hideLabel
              label="已检测串口"
              value=""
              options={detected}
              onChange={(host) => change({ host })}
              className="w-40 shrink-0 font-sans"
            />
          )
        }
        className="col-span-4"
        {...bind("host")}
      />
      <SelectField label="波特率 (Baud Rate)" options={baudRates} className="col-span-4" {...bind("serialBaud")} />
      <SelectField label="数据位" options={dataBits} {...bind("serialDataBits")} />
      <SelectField label="校验位" options={parities} {...bind("serialParity")} />
      <SelectField label="停止位" options={stopBits} {...bind("serialStopBits")} />
      <SelectField label="流控" options={flowControls} {...bind("serialFlowControl")} />
    </div>
  );
}
