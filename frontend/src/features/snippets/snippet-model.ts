import type { Snippet } from "@/platform";

export const allCategories = "ALL";
export const favoritesCategory = "★ 收藏";

export const blankSnippet: Snippet = {
  id: "",
  title: "",
  category: "Custom",
  command: "",
  description: "",
  autoEnter: true,
  tags: [],
  shortcut: null,
  favorite: false,
};

/** A snippet yet to be saved, titled after its command's first line. */
export function snippetDraft(command: string, fields: Partial<Snippet>): Snippet {
  return { ...blankSnippet, title: command.split(/\r?\n/)[0].slice(0, 32), command, ...fields };
}

/** The snippets' own categories, in the order of first appearance. */
export function categoriesOf(snippets: Snippet[]): string[] {
  const names = new Set(snippets.map(({ category }) => category));
  return [...names].filter((name) => name && name !== allCategories && name !== favoritesCategory);
}

export function filterSnippets(snippets: Snippet[], category: string, search = ""): Snippet[] {
  const query = search.trim().toLowerCase();
  return snippets.filter(
    (snippet) =>
      (category === favoritesCategory
        ? snippet.favorite
        : category === allCategories || snippet.category === category) &&
      [snippet.title, snippet.command, snippet.description].some((text) => text.toLowerCase().includes(query)),
  );
}
