/** The list with `item` in place of the element of the same id, or else added at the given end. */
export function upsertById<T extends { id: string }>(list: T[], item: T, addAt: "start" | "end" = "end"): T[] {
  if (list.some(({ id }) => id === item.id)) return list.map((old) => (old.id === item.id ? item : old));
  return addAt === "end" ? [...list, item] : [item, ...list];
}

export function omitKeys<T>(map: Record<string, T>, keys: readonly string[]): Record<string, T> {
  return Object.fromEntries(Object.entries(map).filter(([key]) => !keys.includes(key)));
}
