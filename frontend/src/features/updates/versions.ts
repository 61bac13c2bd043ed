export const normalizeVersion = (text: string) => text.trim().replace(/^v/i, "");

const isNumber = (text: string) => /^\d+$/.test(text);

function parseVersion(text: string) {
  const [core, ...rest] = text.split("+")[0].split("-");
  const numbers = core.split(".");
  if (numbers.length < 2 || numbers.length > 3 || !numbers.every(isNumber)) return null;
  return { numbers: [...numbers, "0"].slice(0, 3), preRelease: rest.join("-").trim().split(".").filter(Boolean) };
}

function compareIdentifiers(left: string, right: string): number {
  if (isNumber(left) && isNumber(right)) return Number(left) - Number(right);
  if (isNumber(left) !== isNumber(right)) return isNumber(left) ? -1 : 1;
  return Number(left > right) - Number(left < right);
}

function compareLists(left: string[], right: string[]): number {
  const orders = left.slice(0, right.length).map((identifier, index) => compareIdentifiers(identifier, right[index]));
  return orders.find(Boolean) ?? left.length - right.length;
}

/** Below, at or above zero, in the order of semantic versions; other texts are compared as people would sort them. */
export function compareVersions(leftText: string, rightText: string): number {
  const texts = [leftText, rightText].map(normalizeVersion);
  const [left, right] = texts.map(parseVersion);
  if (!left || !right) return texts[0].localeCompare(texts[1], "en", { numeric: true });
  return (
    compareLists(left.numbers, right.numbers) ||
    Number(left.preRelease.length === 0) - Number(right.preRelease.length === 0) ||
    compareLists(left.preRelease, right.preRelease)
  );
}
