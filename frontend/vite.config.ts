import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import product from "../product.json" with { type: "json" };

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here("."),
  base: "./",
  cacheDir: here("../.cache/vite"),
  plugins: [
    react(),
    tailwindcss(),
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
