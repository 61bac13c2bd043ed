/** The `{{name}}` and `{{name:default}}` placeholders of snippet commands. */

const PLACEHOLDER = /\{\{([a-zA-Z0-9_.-]+)(?::([^}]*))?\}\}/g;

export interface TemplateVariable {
  key: string;
  defaultValue: string;
}

/** Each name once, in order, with the default of its first appearance. */
export function extractTemplateVariables(text: string): TemplateVariable[] {
  const variables = new Map<string, TemplateVariable>();
  for (const [, key, defaultValue = ""] of text.matchAll(PLACEHOLDER)) {
    if (!variables.has(key)) variables.set(key, { key, defaultValue });
  }
  return [...variables.values()];
}

/** Values go in literally, unquoted; an empty one gives way to the placeholder's own default. */
export function expandTemplate(text: string, values: Record<string, string>): string {
  return text.replace(
    PLACEHOLDER,
    (_, key: string, fallback = "") => (Object.hasOwn(values, key) && values[key]) || fallback,
  );
}
