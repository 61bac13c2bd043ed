import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";
import product from "../product.json" with { type: "json" };
import { askEarly, earlyCommands } from "./src/platform/early-requests";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

/** The modules of the screens that each window mounts on its first render: `firstScreens` in src/app/first-screen.ts. */
const firstScreens = {
  main: [
    "src/features/hosts/host-inventory-panel.tsx",
    "src/features/legal/privacy-consent-modal.tsx",
    "src/features/onboarding/onboarding-modal.tsx",
    "src/features/updates/update-prompt.tsx",
  ],
  sftp: ["src/features/sftp/workspace/sftp-workspace.tsx"],
};

/**
 * Writes `askEarly` into the page, before the main script, with the first screens' code and the start's first
 * commands: the page asks for them as soon as it is parsed. A script in the page, not preload links, which the web
 * view does not reuse from the program's own scheme.
 */
function askEarlyInPage(): Plugin {
  return {
    name: "ask-early",
    transformIndexHtml: {
      order: "post",
      handler(html, { bundle }) {
        if (!bundle) return html;
        const chunks = Object.values(bundle).flatMap((output) => (output.type === "chunk" ? [output] : []));
        const paths = (modules: string[]) =>
          JSON.stringify(
            modules.map((module) => {
              const chunk = chunks.find(({ facadeModuleId }) => facadeModuleId === here(module));
              if (!chunk) throw new Error(`no chunk holds the first screen ${module}`);
              return `./${chunk.fileName}`;
            }),
          );
        const sftp = `new URLSearchParams(location.search).get("mode") === "sftp"`;
        const code = `${sftp} ? ${paths(firstScreens.sftp)} : ${paths(firstScreens.main)}`;
        const script = `(${askEarly.toString()})(${JSON.stringify(earlyCommands)}, ${code});`;
        // Before the main script, which it would otherwise wait for, and after the page's metadata.
        return html.replace('<script type="module"', `<script>${script}</script>\n    <script type="module"`);
      },
    },
  };
}

export default defineConfig({
  root: here("."),
  base: "./",
  cacheDir: here("../.cache/vite"),
  plugins: [
    react(),
    tailwindcss(),
    askEarlyInPage(),
    {
      name: "product-name",
      transformIndexHtml: { order: "pre", handler: (html) => html.replace("%PRODUCT_NAME%", product.name) },
    },
  ],
  resolve: { alias: { "@": here("src") } },
  server: { host: "127.0.0.1", port: 1420 },
  build: {
    target: "es2022",
    reportCompressedSize: false,
    // WebKit does not reuse a module preloaded from the program's own scheme, and warns about each one.
    modulePreload: false,
    rolldownOptions: {
      output: {
        // The libraries get chunks of their own; screens split off at their `import()`.
        codeSplitting: {
          groups: [
            { name: "react-vendor", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            { name: "state-vendor", test: /node_modules[\\/](zustand|sonner)[\\/]/ },
            { name: "icons", test: /node_modules[\\/]lucide-react[\\/]/ },
            { name: "xterm", test: /node_modules[\\/]@xterm[\\/]/ },
          ],
        },
      },
    },
  },
});
