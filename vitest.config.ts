import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { PATIENCE_MS } from "./tests/support/wait.ts";

/** Tests of the built programs, in `tests/<name>/`. `TESSARON_BUILD` names the build folder. */
const wholeProgram = (name: string) => ({
  extends: true as const,
  test: {
    name,
    include: [`tests/${name}/**/*.test.ts`],
    setupFiles: ["tests/support/vitest-setup.ts"],
    testTimeout: 180_000,
    hookTimeout: 180_000,
    expect: { poll: { timeout: PATIENCE_MS } },
  },
});

export default defineConfig({
  cacheDir: ".cache/vitest",
  resolve: { alias: { "@": fileURLToPath(new URL("frontend/src", import.meta.url)) } },
  test: {
    // Each whole-program test keeps several processes busy.
    maxWorkers: "50%",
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
      ...["backend", "screens", "window"].map(wholeProgram),
    ],
  },
});
