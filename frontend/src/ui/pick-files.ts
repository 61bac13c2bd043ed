/** Lets the user choose files whose contents the page reads itself. Empty when cancelled. Call it from a click. */
export function pickFiles(accept: string, multiple = false): Promise<File[]> {
  return new Promise((resolve) => {
    const input = Object.assign(document.createElement("input"), { type: "file", accept, multiple, hidden: true });
    // An input outside the document may be collected while its dialog is still open.
    document.body.append(input);
    input.onchange = input.oncancel = () => {
      resolve([...(input.files ?? [])]);
      input.remove();
    };
    input.click();
  });
}
