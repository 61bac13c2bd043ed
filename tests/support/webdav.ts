import { join } from "node:path";
import { tempDir, writeFiles } from "./folders";
import { LOOPBACK, startOnFreePort } from "./ports";
import { Process } from "./process";

export interface WebDavServer {
  url: string;
  username: string;
  password: string;
  /** The folder that `url` serves. */
  folder: string;
}

/** lighttpd with WebDAV, asking for a login. */
export async function startWebDav(): Promise<WebDavServer> {
  const [username, password] = ["alice", "dav:pässword"];
  const root = writeFiles(tempDir("webdav"), { "dav/": "", users: `${username}:${password}\n` });
  const { port } = await startOnFreePort((free) => {
    const config = `
      server.modules = ("mod_auth", "mod_authn_file", "mod_webdav")
      server.bind = "${LOOPBACK}"
      server.port = ${free}
      server.document-root = "${root}"
      server.upload-dirs = ("${root}")
      server.stat-cache-engine = "disable"
      webdav.activate = "enable"
      auth.backend = "plain"
      auth.backend.plain.userfile = "${root}/users"
      auth.require = ("/" => ("method" => "basic", "realm" => "dav", "require" => "valid-user"))
    `;
    return new Process("lighttpd", ["-D", "-f", join(writeFiles(root, { config }), "config")]);
  });
  return { url: `http://${LOOPBACK}:${port}/dav/`, username, password, folder: join(root, "dav") };
}
