// Writes the C++ source that defines page/embedded.h. Usage: embed.ts <front-end build> <output.cpp>

import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { brotliCompress } from "node:zlib";
import { type Asset, contentSecurityPolicy, injectedScript, readAssets } from "./page";

function literal(content: string | Buffer): string {
  const escaped = Array.from(Buffer.from(content), (byte) => `\\${byte.toString(8)}`);
  return `"${escaped.join("")}"sv`;
}

async function entry({ path, contentType, bytes }: Asset): Promise<string> {
  const compressed = await promisify(brotliCompress)(bytes);
  return `    {${JSON.stringify(path)}, "${contentType}", ${bytes.length}, ${literal(compressed)}},`;
}

const [frontEndDir, output] = process.argv.slice(2);
const assets = readAssets(frontEndDir);
// Drawn here, the icon costs the program no SVG library at run time.
const windowIcon = execFileSync("rsvg-convert", ["-w", "128", "-h", "128", join(frontEndDir, "favicon.svg")]);

writeFileSync(
  output,
  `#include "page/embedded.h"

namespace tessaron::embedded {

using namespace std::string_view_literals;

constexpr CompressedAsset asset_table[] = {
${(await Promise.all(assets.map(entry))).join("\n")}
};

const std::span<const CompressedAsset> assets = asset_table;
const std::string_view content_security_policy = ${literal(contentSecurityPolicy(assets))};
const std::string_view injected_script = ${literal(injectedScript())};
const std::string_view window_icon = ${literal(windowIcon)};

}  // namespace tessaron::embedded
`,
);
