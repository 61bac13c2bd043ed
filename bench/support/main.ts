// Runs the areas named on the command line, or all, one after another, and prints one table.

import { readdirSync } from "node:fs";
import { openScope } from "../../tests/support/cleanup";
import type { Benchmark, Figure } from "./figure";
import { formatTable } from "./table";

const benchDir = new URL("..", import.meta.url);
const known = readdirSync(benchDir).flatMap((file) => /^(.+)\.ts$/.exec(file)?.[1] ?? []);
const asked = process.argv.slice(2);
if (asked.some((area) => !known.includes(area))) {
  console.error(`usage: scripts/bench [${known.join(" | ")}]...`);
  process.exit(2);
}
// An orderly exit also ends the servers that were started.
process.on("SIGINT", () => process.exit(130));

const figures: (Figure & { area: string })[] = [];
for (const area of asked.length > 0 ? asked : known) {
  console.error(`measuring ${area}`);
  try {
    const benchmark: Benchmark = (await import(new URL(`${area}.ts`, benchDir).href)).default;
    const cleanUp = openScope();
    await benchmark((figure) => figures.push({ ...figure, area })).finally(cleanUp);
  } catch (error) {
    console.error(error);
    process.exitCode = 1;
  }
}
console.log(formatTable(figures));
