/** Command lines about a container or a unit. The host chose those names, so each stays one word and no option. */
import { shellQuote } from "@/lib/shell";

const operand = (name: string) => `${name.startsWith("-") ? "-- " : ""}${shellQuote(name)}`;

export const containerLogsCommand = (name: string) => `docker logs -f --tail 100 ${operand(name)}`;

export const containerShellCommand = (name: string) =>
  `docker exec -it ${operand(name)} sh -c 'command -v bash >/dev/null && exec bash || exec sh'`;

export const journalCommand = (unit: string) => `journalctl -u ${shellQuote(unit)} -n 100 -f`;
