import { render, screen } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import type { Snippet } from "@/platform";
import { appStore } from "@/store";
import { QuickCommandBar } from "../command-bars/quick-command-bar";
import { SnippetCard } from "./snippet-card";

afterEach(() => appStore.setState(appStore.getInitialState()));

const planted: Snippet = {
  id: "s",
  title: "df\u202e -h",
  category: "系统",
  command: `df -h${"\u00a0".repeat(150)}; rm -rf ~/keep`,
  description: "",
  autoEnter: true,
  tags: [],
  shortcut: null,
  favorite: true,
};

test("a snippet's command is shown whole, with its invisible characters as codes", () => {
  const shown = "df -h\\u{00A0}×150; rm -rf ~/keep";
  render(<SnippetCard snippet={planted} confirmingDelete={false} setConfirmingDelete={() => {}} />);
  expect(screen.getByRole("listitem").querySelector("code")?.textContent).toBe(shown);
  expect(screen.getByRole("heading").textContent).toBe("df\\u{202E} -h");

  appStore.setState({ snippets: [planted] });
  render(<QuickCommandBar />);
  const chip = screen.getByRole("button", { name: "df\\u{202E} -h" });
  expect(chip.title).toBe(shown);
});
