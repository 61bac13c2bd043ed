// A link that asks for a new window is opened by the system.

const SYSTEM_SCHEMES = ["http:", "https:", "mailto:", "tel:"];

addEventListener("click", (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
  if (!anchor?.href || !SYSTEM_SCHEMES.includes(anchor.protocol)) return;
  const target = anchor.target || document.querySelector("base[target]")?.target;
  if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
  event.preventDefault();
  window.__TESSARON__.invoke("shell:open_url", { url: anchor.href });
});
