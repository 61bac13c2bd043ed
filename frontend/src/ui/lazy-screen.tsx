import { type ComponentType, lazy, type ReactNode, Suspense } from "react";

/**
 * A screen whose code is fetched when it is first shown: `lazyScreen(() => import("./about"), "AboutModal")`.
 * It waits behind a boundary of its own, so that nothing else disappears meanwhile.
 */
export function lazyScreen<Name extends string, Props extends object>(
  load: () => Promise<Record<NoInfer<Name>, ComponentType<Props>>>,
  name: Name,
  fallback: ReactNode = null,
): ComponentType<Props> {
  const Screen = lazy<ComponentType<Props>>(async () => ({ default: (await load())[name] }));
  return (props) => (
    <Suspense fallback={fallback}>
      <Screen {...props} />
    </Suspense>
  );
}
