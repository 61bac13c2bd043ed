import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { StrictMode, useState } from "react";
import { expect, test, vi } from "vitest";
import { Button, confirmDialog, Dialog, levels, NumberField, openContextMenu, TextField, WindowedList } from ".";

const button = (name: string) => screen.getByRole("button", { name });

function NestedDialogs() {
  const [depth, setDepth] = useState(0);
  return (
    <>
      <Button onClick={() => setDepth(1)}>page</Button>
      {depth > 0 && (
        <Dialog title="outer" onClose={() => setDepth(0)}>
          <TextField data-autofocus label="name" value="" />
          <Button onClick={() => setDepth(2)}>more</Button>
        </Dialog>
      )}
      {depth > 1 && <Dialog title="inner" onClose={() => setDepth(1)} />}
    </>
  );
}

test("a dialog holds the focus, Escape closes only the top one, and the focus goes back step by step", async () => {
  render(<NestedDialogs />, { wrapper: StrictMode });
  await userEvent.click(button("page"));
  expect(document.activeElement).toBe(screen.getByLabelText("name"));
  await userEvent.keyboard("{Tab}{Tab}");
  expect(document.activeElement).toBe(button("关闭"));
  button("page").focus();
  expect(document.activeElement).toBe(button("关闭"));

  await userEvent.keyboard("{Shift>}{Tab}{/Shift}{Enter}");
  expect(document.activeElement).toBe(screen.getByRole("dialog", { name: "inner" }));
  await userEvent.keyboard("{Escape}");
  expect(document.activeElement).toBe(button("more"));
  await userEvent.keyboard("{Escape}");
  expect(document.activeElement).toBe(button("page"));
});

test("a dialog that opens under a higher one gets neither the focus nor Escape", async () => {
  const onClose = vi.fn();
  render(<Dialog title="lock" level={levels.lock} />);
  render(<Dialog title="late" onClose={onClose} />);
  await userEvent.keyboard("{Escape}{Tab}");
  expect(onClose).not.toHaveBeenCalled();
  expect(document.activeElement).toBe(screen.getByRole("dialog", { name: "lock" }));
});

test("questions are answered from the keyboard, and Enter alone destroys nothing", async () => {
  async function answer<Result>(question: Promise<Result>, keys: string) {
    await userEvent.keyboard(keys);
    return question;
  }
  expect(await answer(confirmDialog({ title: "?" }), "{Enter}")).toBe(true);
  expect(await answer(confirmDialog({ title: "?", danger: true }), "{Enter}")).toBe(false);
});

test("the arrow keys pass over what a menu does not offer", async () => {
  const chosen: string[] = [];
  const item = (label: string, disabled = false) => ({ label, disabled, onSelect: () => chosen.push(label) });
  render(
    <Button
      onContextMenu={(event) => openContextMenu(event, [item("a"), item("b", true), false, "separator", item("c")])}
    >
      row
    </Button>,
  );
  await userEvent.pointer({ keys: "[MouseRight]", target: button("row") });
  await userEvent.keyboard("{ArrowDown}{ArrowDown}{Enter}");
  expect(chosen).toEqual(["c"]);
  expect(screen.queryByRole("menu")).toBeNull();
});

function FontSize() {
  const [size, setSize] = useState(13);
  return <NumberField label="size" min={10} max={24} value={size} onChange={setSize} hint={`saved ${size}`} />;
}

test.each([
  ["14", "14", 14],
  ["9", "9", 10],
  ["30", "24", 24],
])("a number field given %s shows %s and saves %i", async (typed, shown, saved) => {
  render(<FontSize />);
  const field = screen.getByLabelText<HTMLInputElement>("size");
  await userEvent.clear(field);
  await userEvent.type(field, typed);
  expect(field.value).toBe(shown);
  // What is typed but not in effect is said to be so.
  screen.getByText(shown === String(saved) ? `saved ${saved}` : `生效值 ${saved}（范围 10–24）`);
  await userEvent.tab();
  expect(field.value).toBe(String(saved));
});

test("a windowed list renders the rows in view, also after shrinking under its scroll position", () => {
  const list = (length: number) => (
    <WindowedList title="list" items={Array.from({ length }, (_, index) => index)} rowHeight={20} rowKey={String}>
      {(item) => `row ${item}`}
    </WindowedList>
  );
  const { rerender } = render(list(10_000));
  fireEvent.scroll(screen.getByTitle("list"), { target: { scrollTop: 100_000 } });
  screen.getByText("row 5000");
  expect(screen.getAllByText(/row/).length).toBeLessThan(100);
  rerender(list(3));
  expect(screen.getAllByText(/row/)).toHaveLength(3);
});
