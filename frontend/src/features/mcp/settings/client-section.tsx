import { Copy, Plug } from "lucide-react";
import { useState } from "react";
import { Button, CodeBlock, copyWithToast, Note, type Option, Section, Segmented, SelectField } from "@/ui";
import { clientPresets, clientSnippet, findClientPreset, type Transport } from "./client-presets";
import { useMcpSettings } from "./use-mcp-settings";

const clients = clientPresets.map(({ id, label }) => ({ value: id, label }));

const transports: Option<Transport>[] = [
  { value: "http", label: "Streamable HTTP" },
  { value: "stdio", label: "Stdio (tessaron-mcp)" },
];

export function ClientSection() {
  const { address, token } = useMcpSettings();
  // A client brings its usual transport along.
  const [client, setClient] = useState(findClientPreset("cursor"));
  const snippet = clientSnippet(client, client.transport, address, token);
  return (
    <Section
      title="一键接入配置"
      icon={Plug}
      actions={
        <>
          <SelectField
            label="客户端"
            hideLabel
            compact
            value={client.id}
            options={clients}
            onChange={(id) => setClient(findClientPreset(id))}
          />
          <Segmented
            label="传输方式"
            compact
            value={client.transport}
            options={transports}
            onChange={(transport) => setClient({ ...client, transport })}
          />
          <Button size="sm" icon={Copy} onClick={() => copyWithToast(snippet, `已复制 ${client.label} MCP 配置`)}>
            复制 {client.format.toUpperCase()}
          </Button>
        </>
      }
    >
      <Note>目标位置：{client.target}</Note>
      <CodeBlock>{snippet}</CodeBlock>
    </Section>
  );
}
