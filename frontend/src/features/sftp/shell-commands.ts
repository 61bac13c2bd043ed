/** The command lines that the file views run on a host or type into its terminal. Paths are absolute. */
import { joinRemotePath, remoteParentPath } from "@/lib/paths";
import { shellQuote } from "@/lib/shell";

type Named = { name: string; path: string };

export const cdCommand = (folder: string) => `cd ${shellQuote(folder)}`;

export const tailCommand = (path: string) => `tail -n 100 -f ${shellQuote(path)}`;

export const isArchiveName = (name: string) => /\.(tar\.gz|tgz|tar|zip)$/i.test(name);

export function packCommand({ name, path }: Named): string {
  const parent = remoteParentPath(path);
  // tar reads "-x" as an option, and some versions "@x" as another archive.
  const member = /^[-@]/.test(name) ? `./${name}` : name;
  return `tar -czf ${shellQuote(joinRemotePath(parent, `${name}.tar.gz`))} -C ${shellQuote(parent)} ${shellQuote(member)}`;
}

export function unpackCommand({ name, path }: Named): string {
  const [archive, parent] = [path, remoteParentPath(path)].map(shellQuote);
  if (/\.zip$/i.test(name)) return `unzip -o ${archive} -d ${parent}`;
  return `tar ${/\.tar$/i.test(name) ? "-xf" : "-xzf"} ${archive} -C ${parent}`;
}

export function checksumCommand(path: string): string {
  const file = shellQuote(path);
  return [
    `printf 'SHA256:'; sha256sum ${file} || shasum -a 256 ${file} 2>/dev/null`,
    `printf '\\nMD5:'; md5sum ${file} || md5 -q ${file} 2>/dev/null`,
  ].join("; ");
}

export interface Checksums {
  sha256?: string;
  md5?: string;
}

/** GNU's tools put a backslash before the digest when they had to escape the name. */
export function parseChecksums(output: string): Checksums {
  return {
    sha256: output.match(/^SHA256:\\?([0-9a-f]{64})\b/m)?.[1],
    md5: output.match(/^MD5:\\?([0-9a-f]{32})\b/m)?.[1],
  };
}
