import { createHash } from "node:crypto";
import { mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { contentSecurityPolicy, readAssets } from "../../../desktop/shell/page/page";
import { repositoryRoot } from "../folders";
import { LOOPBACK, listen } from "../ports";
import { run } from "../process";

const BUILD_UNLESS_CURRENT = `
  [ -e "$1/$2" ] && exit
  npm run build -- --outDir "$1/dist" --emptyOutDir >&2 && rm -f "$1"/stamp-* && touch "$1/$2"`;

/** Builds the front end if its sources have changed. Test files that start together share one build. */
async function buildFrontEnd(): Promise<string> {
  const options = { cwd: repositoryRoot, env: { ...process.env, NODE_ENV: "production" } };
  const inputs = ["frontend", "product.json", "package-lock.json"];
  const listing = await run("find", [...inputs, "-type", "f", "-printf", "%p %T@\n"], options);
  const stamp = `stamp-${createHash("sha256").update(listing).digest("hex")}`;
  const dir = join(repositoryRoot, ".cache/screens");
  mkdirSync(dir, { recursive: true });
  await run("flock", [dir, "sh", "-c", BUILD_UNLESS_CURRENT, "sh", dir, stamp], options);
  return join(dir, "dist");
}

/** Serves the front end under the program's own security policy, and returns its origin. */
export async function serveFrontEnd(): Promise<string> {
  const assets = readAssets(await buildFrontEnd());
  const policy = contentSecurityPolicy(assets);
  const server = createServer((request, response) => {
    const asset = assets.find(({ path }) => path === request.url?.split("?")[0]);
    if (!asset) response.writeHead(404).end();
    else
      response
        .writeHead(200, { "Content-Type": asset.contentType, "Content-Security-Policy": policy })
        .end(asset.bytes);
  });
  return `http://${LOOPBACK}:${await listen(server)}`;
}
