import { Component, type ComponentType, type ReactNode, useEffect, useState } from "react";
import { reportAs } from "./feedback";

const reportBrokenScreen = reportAs("界面加载失败");

/** A screen that throws disappears alone, instead of taking the window and its terminals with it. */
class ScreenBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError = () => ({ failed: true });

  override componentDidCatch(error: unknown) {
    reportBrokenScreen(error);
  }

  override render() {
    return this.state.failed ? null : this.props.children;
  }
}

/** A lazily loaded screen. `preload` fetches its code ahead, so that its first render shows it at once. */
export type LazyScreen<Props extends object = object> = ComponentType<Props> & { preload(): Promise<void> };

/**
 * A screen whose code is fetched when it is first shown: `lazyScreen(() => import("./about"), "AboutModal")`.
 * It is not built on Suspense, which holds back content that is ready for up to 300 ms.
 */
export function lazyScreen<Name extends string, Props extends object>(
  load: () => Promise<Record<NoInfer<Name>, ComponentType<Props>>>,
  name: Name,
  fallback: ReactNode = null,
): LazyScreen<Props> {
  let loaded: Record<Name, ComponentType<Props>> | undefined;
  let loading: Promise<Record<Name, ComponentType<Props>>> | undefined;
  // A failed fetch is tried again the next time.
  const fetch = () =>
    (loading ??= load().then(
      (fetched) => (loaded = fetched),
      (error) => {
        loading = undefined;
        throw error;
      },
    ));
  // biome-ignore lint/correctness/noComponentHookFactories: called once per screen, at module level
  function LazyScreen(props: Props) {
    const [module, setModule] = useState(loaded);
    useEffect(() => {
      if (!loaded) fetch().then(setModule, reportBrokenScreen);
    }, []);
    if (!module) return fallback;
    const Screen: ComponentType<Props> = module[name];
    return (
      <ScreenBoundary>
        <Screen {...props} />
      </ScreenBoundary>
    );
  }
  return Object.assign(LazyScreen, { preload: () => fetch().then(() => undefined) });
}
