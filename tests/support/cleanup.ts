// Everything the support starts or creates is undone here, last first. Under Vitest, what a test made ends with that
// test, and what `beforeAll` made ends with the file.

type Step = () => unknown;

const steps: Step[] = [];

export function onCleanup(step: Step): void {
  steps.push(step);
}

/** Returns a function that undoes everything registered from now on. It runs every step, then throws the failures. */
export function openScope(): () => Promise<void> {
  const depth = steps.length;
  return async () => {
    const failures: unknown[] = [];
    while (steps.length > depth) {
      try {
        await steps.pop()?.();
      } catch (failure) {
        failures.push(failure);
      }
    }
    if (failures.length > 0) throw failures.length === 1 ? failures[0] : new AggregateError(failures);
  };
}
