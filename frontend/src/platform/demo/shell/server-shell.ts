import { joinRemotePath } from "@/lib/paths";
import type { SftpEntry } from "../../records";
import { homeDir, projectDir, serverFullName, serverName, serverUser } from "../identity";
import type { RemoteFiles } from "../server/files";
import { boldBlue, boldGreen, boldWhite, cyan, green, grey, lines, newline, plain } from "./ansi";
import type { DemoConsole } from "./console";
import { fixedReplies } from "./fixed-replies";

const boxWidth = 52;
const title = "Tessaron Sandbox v0.3";

/** One row of the banner's box. `painted` is `text` with its colours, which take up no columns. */
const boxRow = (text: string, painted = text) =>
  `${cyan("│")} ${painted}${" ".repeat(boxWidth - 1 - text.length)}${cyan("│")}`;

const banner = lines(
  cyan(`╭${"─".repeat(boxWidth)}╮`),
  boxRow(`${title} · ${serverFullName}`, `${boldWhite(title)} · ${green(serverFullName)}`),
  boxRow("Ubuntu 24.04.1 LTS · 8 vCPU · 16 GiB RAM"),
  cyan(`╰${"─".repeat(boxWidth)}╯`),
  grey("提示: 输入 help 查看命令，或试试 ERROR / WARN / SUCCESS / 10.0.4.12 高亮演示。"),
);

const unquoted = (word: string) => word.replace(/^'(.*)'$/, "$1");

const shortForm = ({ name, isDir }: SftpEntry) => (isDir ? boldBlue(`${name}/`) : name);

function longForm(entry: SftpEntry): string {
  const paintFile = entry.permissionsOctal.includes("7") ? boldGreen : plain;
  const name = (entry.isDir ? boldBlue : paintFile)(entry.name);
  const size = String(entry.size).padStart(9);
  return `${entry.permissionsStr} 1 ${entry.owner.padEnd(5)} ${entry.group.padEnd(5)} ${size} ${name}`;
}

/** One pane's shell on the demo server: its own working directory in the shared file tree. */
export class ServerShell implements DemoConsole {
  private cwd = projectDir;

  constructor(private readonly files: RemoteFiles) {}

  banner() {
    return banner;
  }

  prompt() {
    return `${boldGreen(`${serverUser}@${serverName}`)}:${boldBlue(this.cwd)}$ `;
  }

  executeSingleCommand(command: string): string {
    const [program = "", ...words] = command.split(/\s+/);
    const [operand = ""] = words;
    switch (program) {
      case "pwd":
        return this.cwd;
      case "date":
        return new Date().toUTCString();
      case "echo":
        return words.join(" ");
      case "cd":
        return this.cd(unquoted(operand));
      case "ls":
      case "ll":
        return this.ls(words, program === "ll" || command.includes("-l"));
      case "cat":
        return operand ? this.cat(operand) : "cat: missing file operand";
      case "mkdir":
        return operand ? this.create(this.files.sftpMkdir, operand) : "mkdir: missing operand";
      case "touch":
        return operand ? this.create(this.files.sftpCreateFile, operand) : "touch: missing file operand";
      case "tar":
        return this.tar(command);
      default:
        return fixedReplies.get(program) ?? `${green("[demo]")} executed: ${command} (OK)`;
    }
  }

  private resolvePath(path: string): string {
    if (path === "" || path === "~") return homeDir;
    const segments: string[] = [];
    for (const segment of (path.startsWith("/") ? path : joinRemotePath(this.cwd, path)).split("/")) {
      if (segment === "..") segments.pop();
      else if (segment !== "" && segment !== ".") segments.push(segment);
    }
    return `/${segments.join("/")}`;
  }

  /** Answers with an OSC 7 report, which prints nothing and lets the file panel follow. */
  private cd(operand: string): string {
    const path = this.resolvePath(operand);
    if (!this.files.nodeAt(path)?.isDir) return `bash: cd: ${operand}: No such file or directory (ERROR)`;
    this.cwd = path;
    return `\x1b]7;file://${serverName}${path}\x07`;
  }

  private ls(words: string[], long: boolean): string {
    const target = words.find((word) => !word.startsWith("-")) ?? ".";
    const path = this.resolvePath(target);
    if (!this.files.nodeAt(path)?.isDir) return `ls: cannot access '${target}': No such directory (ERROR)`;
    const entries = this.files.listChildren(path);
    return long ? lines(...entries.map(longForm)) : entries.map(shortForm).join("  ");
  }

  private cat(operand: string): string {
    const node = this.files.nodeAt(this.resolvePath(unquoted(operand)));
    if (!node) return `cat: ${operand}: No such file or directory (ERROR)`;
    return node.isDir ? `cat: ${operand}: Is a directory` : node.content.replaceAll("\n", newline);
  }

  private create(make: (path: string) => void, operand: string): string {
    make(this.resolvePath(operand));
    return "";
  }

  /** Understands the lines that the file panel sends to compress and extract. */
  private tar(command: string): string {
    const archive = /-czf\s+'([^']+)'/.exec(command)?.[1];
    if (archive) {
      const path = this.resolvePath(archive);
      this.files.sftpWriteText(path, "<simulated tar.gz archive>");
      return `tar: created archive ${path} -> SUCCESS`;
    }
    return command.includes("-xzf") ? "tar: extracted archive contents -> OK" : "tar: archive operation completed OK";
  }
}
