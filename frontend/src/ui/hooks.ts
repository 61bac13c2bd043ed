import { useCallback, useEffect, useEffectEvent, useState } from "react";
import type { Unsubscribe } from "../platform";

/** `run` holds `busy` for as long as its action takes. */
export function useBusy() {
  const [running, setRunning] = useState(0);
  const run = useCallback(async <Result>(action: () => Promise<Result>) => {
    setRunning((count) => count + 1);
    try {
      return await action();
    } finally {
      setRunning((count) => count - 1);
    }
  }, []);
  return [running > 0, run] as const;
}

/** What `load` answers, asked once on mounting; `fallback` until then and after a failure. */
export function useLoaded<Value>(load: () => Promise<Value>, fallback: Value): Value {
  const [value, setValue] = useState(fallback);
  const start = useEffectEvent(load);
  useEffect(() => {
    start().then(setValue, () => {});
  }, []);
  return value;
}

/** Follows one of the facade's events while mounted: `useSubscription(backend.subscribeMcpAudit, handler)`. */
export function useSubscription<Payload>(
  subscribe: (handler: (payload: Payload) => void) => Promise<Unsubscribe>,
  handler: (payload: Payload) => void,
): void {
  const onEvent = useEffectEvent(handler);
  useEffect(() => {
    let mounted = true;
    const subscription = subscribe((payload) => mounted && onEvent(payload));
    return () => {
      mounted = false;
      void subscription.then((unsubscribe) => unsubscribe());
    };
  }, [subscribe]);
}
