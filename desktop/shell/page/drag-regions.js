// An element marked `data-drag-region` stands in for the title bar. Its children do not, so buttons stay buttons.

const DRAG_THRESHOLD = 3;
let press = null;

const isOnRegion = (event) => event.button === 0 && event.target.hasAttribute?.("data-drag-region");

addEventListener("mousedown", (event) => {
  press = isOnRegion(event) ? event : null;
  // Neither selects text nor takes the focus from the terminal.
  if (press) event.preventDefault();
});

// Once a drag begins the window manager has the pointer, so beginning on the press would swallow double clicks.
addEventListener("mousemove", (event) => {
  if (!press || event.buttons !== 1) return;
  if (Math.hypot(event.clientX - press.clientX, event.clientY - press.clientY) < DRAG_THRESHOLD) return;
  window.__TESSARON__.invoke("shell:start_dragging", { x: Math.round(press.clientX), y: Math.round(press.clientY) });
  press = null;
});

addEventListener("dblclick", (event) => {
  if (isOnRegion(event)) window.__TESSARON__.invoke("shell:toggle_maximize");
});
