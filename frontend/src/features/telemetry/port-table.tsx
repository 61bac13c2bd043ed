import { containsText } from "@/lib/search";
import type { ListeningPort } from "@/platform";
import { type Column, Table } from "@/ui";

const columns: Column<ListeningPort>[] = [
  { header: "协议", width: 48, mono: true, cell: ({ protocol }) => protocol.toUpperCase() },
  { header: "监听地址", mono: true, cell: ({ localAddr }) => <span title={localAddr}>{localAddr}</span> },
  { header: "端口", width: 54, mono: true, cell: ({ port }) => <span className="text-accent">{port}</span> },
  { header: "进程", mono: true, cell: ({ process }) => <span title={process}>{process}</span> },
  { header: "PID", width: 66, mono: true, align: "right", cell: ({ pid }) => pid ?? "-" },
];

export function PortTable({ ports, filter }: { ports: ListeningPort[]; filter: string }) {
  const rows = ports.filter(
    ({ port, process, localAddr }) => containsText(filter, String(port), process) || localAddr.includes(filter),
  );
  // Several sockets can share protocol, address and port.
  return <Table label="端口" columns={columns} rows={rows} rowKey={(row) => ports.indexOf(row)} rowHeight={26} />;
}
