import { ArrowLeftRight, Plus, Trash2 } from "lucide-react";
import { listenerReach } from "@/lib/tunnel-reach";
import type { SavedTunnelSpec, TunnelKind } from "@/platform";
import { makeUiId } from "@/store";
import { Button, Checkbox, IconButton, Note, type Option, PortField, Section, SelectField, TextField } from "@/ui";
import type { HostEditor } from "./host-form";
import { ListRows, type RowEdit } from "./list-rows";

const kinds: Option<TunnelKind>[] = [
  { value: "local", label: "-L" },
  { value: "remote", label: "-R" },
  { value: "dynamic", label: "-D" },
];

const newTunnel = (): SavedTunnelSpec => ({
  id: makeUiId("atun"),
  name: "",
  kind: "local",
  localHost: "127.0.0.1",
  localPort: 13_306,
  remoteHost: "127.0.0.1",
  remotePort: 3306,
  enabled: true,
});

interface TunnelRowProps extends RowEdit<SavedTunnelSpec> {
  tunnel: SavedTunnelSpec;
}

function TunnelRow({ tunnel, change, remove }: TunnelRowProps) {
  return (
    <li className="grid grid-cols-[auto_3.5rem_1fr_5.5rem_1fr_5.5rem_auto] items-center gap-1.5">
      <Checkbox hideLabel label="启用此自动隧道" checked={tunnel.enabled} onChange={(enabled) => change({ enabled })} />
      <SelectField
        hideLabel
        compact
        mono
        label="隧道类型"
        options={kinds}
        value={tunnel.kind}
        onChange={(kind) => change({ kind })}
      />
      <TextField
        hideLabel
        compact
        mono
        label="本地地址"
        placeholder="127.0.0.1"
        value={tunnel.localHost}
        onChange={(localHost) => change({ localHost })}
      />
      <PortField
        hideLabel
        compact
        label="本地端口"
        placeholder="LPort"
        value={tunnel.localPort}
        onChange={(localPort) => change({ localPort })}
      />
      {tunnel.kind === "dynamic" ? (
        <span className="col-span-2 px-2 text-secondary">SOCKS5 动态代理</span>
      ) : (
        <>
          <TextField
            hideLabel
            compact
            mono
            label="远程地址"
            placeholder="127.0.0.1"
            value={tunnel.remoteHost}
            onChange={(remoteHost) => change({ remoteHost })}
          />
          <PortField
            hideLabel
            compact
            label="远程端口"
            placeholder="RPort"
            value={tunnel.remotePort}
            onChange={(remotePort) => change({ remotePort })}
          />
        </>
      )}
      <IconButton icon={Trash2} tone="danger" label="移除" onClick={remove} />
    </li>
  );
}

export function AutoTunnels({ bind }: HostEditor) {
  const { value: tunnels, onChange } = bind("autoTunnels");
  return (
    <Section
      icon={ArrowLeftRight}
      title={`连接后自动开启隧道 (${tunnels.length})`}
      actions={
        <Button size="sm" icon={Plus} onClick={() => onChange([...tunnels, newTunnel()])}>
          添加隧道规则
        </Button>
      }
    >
      <ListRows items={tunnels} onChange={onChange}>
        {(tunnel, edit) => <TunnelRow tunnel={tunnel} {...edit} />}
      </ListRows>
      {[...new Set(tunnels.filter((tunnel) => tunnel.enabled).map(listenerReach))].map((reach) => (
        <Note key={reach}>{reach}</Note>
      ))}
    </Section>
  );
}
