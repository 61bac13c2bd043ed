import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";
import product from "../product.json" with { type: "json" };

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
 * Has the page ask for the first screens' code as soon as it is parsed. Asked for by the main script, the code left
 * only once that script and everything it imports had been fetched, read and run, and arrived after the first
 * commands' answers. A script in the page, not a preload link, which the web view does not reuse from the program's
 * own scheme.
 */
function fetchFirstScreensEarly(): Plugin {
  return {
    name: "first-screens-early",
    transformIndexHtml: {
      order: "post",
      handler(html, { bundle }) {
        if (!bundle) return html;
        const chunks = Object.values(bundle).flatMap((output) => (output.type === "chunk" ? [output] : []));
        const paths = (modules: string[]) =>
          modules.map((module) => {
            const chunk = chunks.find(({ facadeModuleId }) => facadeModuleId === here(module));
            if (!chunk) throw new Error(`no chunk holds the first screen ${module}`);
            return `./${chunk.fileName}`;
          });
        const script = `(() => {
  const sftp = new URLSearchParams(location.search).get("mode") === "sftp";
  for (const path of sftp ? ${JSON.stringify(paths(firstScreens.sftp))} : ${JSON.stringify(paths(firstScreens.main))}) {
    import(path).catch(() => {});
  }
})();`;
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
    fetchFirstScreensEarly(),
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
