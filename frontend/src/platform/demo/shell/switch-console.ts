import { switchAddress, switchName } from "../identity";
import { boldYellow, cyan, green, lines, yellow } from "./ansi";
import { clearMarker, type DemoConsole } from "./console";

const help = lines(
  "Telnet Switch CLI Commands:",
  "  show version     Display firmware and hardware status",
  "  show interfaces  Display GigabitEthernet link table",
  "  ping <ip>        Probe target reachability",
  "  clear            Clear terminal screen",
);

const version = "OrvaneOS Switch 12.4(2) · Uptime 42d 11h · Status: OK (healthy)";

const interfaces = lines(
  "Gi0/1  up   10Gbps  10.0.4.1/24   OK",
  "Gi0/2  up   10Gbps  10.0.4.25/24  OK",
  "Gi0/3  down 0Gbps   unassigned    WARN link down",
);

/** The command line of the demo switch, reached by telnet. */
export const switchConsole: DemoConsole = {
  banner: (hostLabel) =>
    lines(
      yellow(`Trying ${hostLabel || `${switchAddress}:23`}...`),
      green(`Connected to ${hostLabel || switchName}.`),
      "Escape character is '^]'.",
      cyan("Tessaron Native Telnet Engine · RFC 854/1073 NAWS Negotiated"),
      `Status: READY · Link ${switchAddress}:23 OK`,
    ),

  prompt: () => `${boldYellow(`${switchName}#`)} `,

  executeSingleCommand(command) {
    if (command === "clear") return clearMarker;
    if (command === "help" || command === "?") return help;
    if (command.startsWith("show version")) return version;
    if (command.startsWith("show interfaces")) return interfaces;
    return `[telnet] executed: ${command} -> OK`;
  },
};
