/** How many items two sequences share at their start and, without overlapping that, at their end. */
export function commonEnds<Item>(one: ArrayLike<Item>, other: ArrayLike<Item>): [prefix: number, suffix: number] {
  const shorter = Math.min(one.length, other.length);
  let [prefix, suffix] = [0, 0];
  while (prefix < shorter && one[prefix] === other[prefix]) prefix++;
  while (prefix + suffix < shorter && one[one.length - 1 - suffix] === other[other.length - 1 - suffix]) suffix++;
  return [prefix, suffix];
}
