import type { DemoCommands } from "../../demo-seam";
import { authorizedKeysPath, projectDir } from "../identity";
import type { RemoteFiles } from "./files";

function deploySshKey(files: RemoteFiles, key: string) {
  if (!/^(ssh-ed25519 |ssh-rsa |ecdsa-sha2-)[^\r\n]*$/.test(key)) {
    throw new Error("公钥格式无效：仅支持单行 OpenSSH 公钥 (ssh-ed25519 / ssh-rsa / ecdsa-sha2-)");
  }
  const content = files.sftpReadText(authorizedKeysPath);
  if (content.split("\n").some((line) => line.trim() === key)) return;

  const separator = content === "" || content.endsWith("\n") ? "" : "\n";
  files.sftpWriteText(authorizedKeysPath, `${content}${separator}${key}\n`);
}

/** The commands that read and change the demo server's files. */
export function sftpCommands(files: RemoteFiles): DemoCommands {
  return {
    sftp_list_dir({ path: requested }) {
      const path = ["", "~", "."].includes(requested) ? projectDir : requested;
      return { path, entries: files.listChildren(path) };
    },
    sftp_mkdir: ({ path }) => files.sftpMkdir(path),
    sftp_create_file: ({ path }) => files.sftpCreateFile(path),
    sftp_rename: ({ oldPath, newPath }) => files.sftpRename(oldPath, newPath),
    sftp_chmod: ({ path, mode }) => files.sftpChmod(path, mode),
    sftp_delete: ({ path }) => files.sftpDelete(path),
    sftp_read_text: ({ path }) => files.sftpReadText(path),
    sftp_write_text: ({ path, content }) => files.sftpWriteText(path, content),
    deploy_ssh_key: ({ publicKey }) => deploySshKey(files, publicKey.trim()),
  };
}
