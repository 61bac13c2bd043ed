import { listenerReach } from "@/lib/tunnel-reach";
import { FieldGroup, Note, TextField } from "@/ui";
import { FORWARD_PORT, LOOPBACK, SOCKS_PORT, type TunnelForm } from "./tunnel-form";

interface RouteProps {
  form: TunnelForm;
  onChange: (change: Partial<TunnelForm>) => void;
}

interface EndpointProps extends RouteProps {
  side: "local" | "remote";
  caption: string;
  hostTitle: string;
  portTitle: string;
  portExample: string;
  leastPort?: number;
}

function Endpoint({ form, onChange, side, caption, hostTitle, portTitle, portExample, leastPort = 1 }: EndpointProps) {
  const host = `${side}Host` as const;
  const port = `${side}Port` as const;
  return (
    <FieldGroup label={caption}>
      <div className="flex gap-1.5">
        <TextField
          compact
          mono
          hideLabel
          className="grow"
          label={hostTitle}
          title={hostTitle}
          placeholder={LOOPBACK}
          value={form[host]}
          onChange={(text) => onChange({ [host]: text })}
        />
        <TextField
          compact
          mono
          hideLabel
          className="w-22 shrink-0"
          type="number"
          min={leastPort}
          max={65535}
          label={portTitle}
          title={portTitle}
          placeholder={portExample}
          value={form[port]}
          onChange={(text) => onChange({ [port]: text })}
        />
      </div>
    </FieldGroup>
  );
}

/** The ends of the tunnel, the listening one first, and who else may use the listener. */
export function RouteFields(props: RouteProps) {
  return (
    <>
      <Ends {...props} />
      <Note className="wrap-anywhere">{listenerReach(props.form)}</Note>
    </>
  );
}

function Ends(props: RouteProps) {
  const { kind, localHost, localPort } = props.form;
  const listener = { ...props, side: "local", hostTitle: "本地监听地址", portTitle: "本地端口" } as const;
  switch (kind) {
    case "local":
      return (
        <>
          <Endpoint {...listener} caption="本地监听地址 & 端口" portExample={FORWARD_PORT} />
          <Endpoint
            {...props}
            side="remote"
            caption="转发至远端内网目标"
            hostTitle="远端目标主机"
            portTitle="远端端口"
            portExample="3306"
          />
        </>
      );
    case "remote":
      return (
        <>
          <Endpoint
            {...props}
            side="remote"
            caption="远端监听地址 & 端口 (Remote Bind)"
            hostTitle="远端监听地址"
            portTitle="填写 0 表示由远程 SSH 服务端自动分配监听端口"
            portExample="0 (自动)"
            leastPort={0}
          />
          <Endpoint
            {...listener}
            caption="映射回本地服务目标 (Local Target)"
            hostTitle="本地目标主机"
            portExample="3000"
          />
        </>
      );
    case "dynamic":
      return (
        <>
          <Endpoint {...listener} caption="本地 SOCKS5 监听端口" portExample={SOCKS_PORT} />
          <Note className="wrap-anywhere">{`浏览器/CLI 配置 socks5h://${localHost || LOOPBACK}:${localPort || SOCKS_PORT}`}</Note>
        </>
      );
  }
}
