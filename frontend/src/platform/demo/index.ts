import type { Demo, DemoEmit } from "../demo-seam";

export function createDemo(_emit: DemoEmit): Demo {
  return { commands: {}, openPane() {} };
}
