// What the shell adds to the built front end. The program embeds it; the tests in Chromium use it as it is.

import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { extname, join } from "node:path";
import product from "../../../product.json" with { type: "json" };

export interface Asset {
  path: string;
  contentType: string;
  bytes: Buffer;
}

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
};

/** The files of a front-end build, sorted by path. */
export function readAssets(dir: string): Asset[] {
  return readdirSync(dir, { recursive: true, encoding: "utf8" })
    .filter((name) => statSync(join(dir, name)).isFile())
    .sort()
    .map((name) => ({
      path: `/${name.replaceAll("\\", "/")}`,
      contentType: CONTENT_TYPES[extname(name)] ?? "application/octet-stream",
      bytes: readFileSync(join(dir, name)),
    }));
}

/** The scripts written into the page's HTML. */
function inlineScripts(assets: Asset[]): string[] {
  return assets
    .filter(({ path }) => path.endsWith(".html"))
    .flatMap(({ bytes }) =>
      [...bytes.toString("utf8").matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, text]) => text),
    );
}

export function contentSecurityPolicy(assets: Asset[]): string {
  const scripts = [
    ...assets.filter(({ path }) => path.endsWith(".js")).map(({ bytes }) => bytes),
    ...inlineScripts(assets),
  ];
  const scriptHashes = [
    ...new Set(scripts.map((script) => `'sha256-${createHash("sha256").update(script).digest("base64")}'`)),
  ].sort();
  const directives = [
    ["default-src", "'self'"],
    ["script-src", "'self'", ...scriptHashes],
    // A hash here would switch off 'unsafe-inline', which the terminal and the toasts need.
    ["style-src", "'self'", "'unsafe-inline'"],
    ["img-src", "'self'", "data:", "blob:"],
    ["font-src", "'self'", "data:"],
    ["connect-src", "'self'", "ipc:", new URL(product.websiteUrl).origin, new URL(product.releaseApiUrl).origin],
    ["object-src", "'none'"],
    ["base-uri", "'self'"],
    ["frame-ancestors", "'none'"],
  ];
  return directives.map((directive) => directive.join(" ")).join("; ");
}

/** The source of a function that takes the window's label. It runs before any script of the page. */
export function injectedScript(): string {
  const scripts = ["bridge.js", "drag-regions.js", "links.js"];
  const blocks = scripts.map((name) => `{\n${readFileSync(new URL(name, import.meta.url), "utf8")}}\n`);
  return `((label) => {\n"use strict";\n${blocks.join("")}})`;
}
