/** One clean-up for subscriptions that are still being registered: each is released as soon as it exists. */
export function releaseAll(subscriptions: Promise<() => void>[]): () => void {
  return () => {
    for (const subscription of subscriptions) void subscription.then((release) => release());
  };
}
