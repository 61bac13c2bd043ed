export type Unsubscribe = () => void;
type Handler = (payload: never) => void;

/** Handlers by event name, called in the order of registration. One that throws does not silence the rest. */
export class Listeners {
  readonly #byName = new Map<string, Set<Handler>>();

  get isEmpty(): boolean {
    return [...this.#byName.values()].every((handlers) => handlers.size === 0);
  }

  add(name: string, handler: Handler): Unsubscribe {
    const handlers = this.#byName.get(name) ?? new Set();
    this.#byName.set(name, handlers.add(handler));
    return () => void handlers.delete(handler);
  }

  emit(name: string, payload: unknown): void {
    for (const handler of this.#byName.get(name) ?? []) {
      try {
        handler(payload as never);
      } catch (error) {
        console.error(`a handler of "${name}" failed`, error);
      }
    }
  }
}
