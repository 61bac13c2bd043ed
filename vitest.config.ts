import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  cacheDir: ".cache/vitest",
  resolve: { alias: { "@": fileURLToPath(new URL("frontend/src", import.meta.url)) } },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: "frontend",
          environment: "jsdom",
          include: ["frontend/src/**/*.test.{ts,tsx}"],
          setupFiles: ["frontend/src/test-setup.ts"],
          testTimeout: 60_000,
        },
      },
    ],
  },
});
