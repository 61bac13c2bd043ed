/** Whether one of the texts contains `query`, whatever their case. */
export function containsText(query: string, ...texts: string[]): boolean {
  const wanted = query.toLowerCase();
  return texts.some((text) => text.toLowerCase().includes(wanted));
}
