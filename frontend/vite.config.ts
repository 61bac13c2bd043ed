import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import product from "../product.json" with { type: "json" };

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  root: here("."),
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
  server: { host: "127.0.0.1" },
  build: { target: "es2022", reportCompressedSize: false },
});
