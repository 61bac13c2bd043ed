import { product } from "@/product";

export const makerSite = new URL(product.websiteUrl);

const allowedPrefixes = [`${makerSite.origin}/`, `${product.repositoryUrl}/`];

/** As a browser reads them: it takes "%2e" for a dot and a backslash for a slash, and drops control characters. */
const DOT_SEGMENTS = /[\\\p{Cc}]|^[^?#]*\/(\.|%2e){1,2}([/?#]|$)/iu;

/** The trimmed `url` if it stays on the maker's site or in the project's repository. */
export function allowedUrlOr(url: string | undefined, fallback = product.websiteUrl): string {
  const text = url?.trim() ?? "";
  const inside = text === makerSite.origin || allowedPrefixes.some((prefix) => text.startsWith(prefix));
  return inside && !DOT_SEGMENTS.test(text) ? text : fallback;
}
