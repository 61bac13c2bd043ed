/** An identifier made in the page. The facade routes sessions by the prefixes "demo" and "local". */
export function makeUiId(prefix: string): string {
  return `${prefix}-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 7)}`;
}
