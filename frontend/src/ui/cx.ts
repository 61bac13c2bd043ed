/** Joins class names, skipping the ones that a condition turned off. */
export const cx = (...names: (string | false | null | undefined)[]) => names.filter(Boolean).join(" ");
