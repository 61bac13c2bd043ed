import { Process, run, type SshServer, tempDir, waitFor } from "../../tests/support";

/** Opens a shared connection with OpenSSH's client, and gives the options with which `ssh` and `sftp` use it. */
export async function openControlMaster(server: SshServer, port = server.port): Promise<string[]> {
  const options = [...server.clientOptions(port), `-oControlPath=${tempDir("ssh")}/master`];
  new Process("ssh", [...options, "-M", "-N", server.host]);
  await waitFor(() =>
    run("ssh", [...options, "-O", "check", server.host]).then(
      () => true,
      () => false,
    ),
  );
  return options;
}
