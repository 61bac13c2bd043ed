/** The dialogs and menus that are open. The topmost one holds the focus and takes Escape. */
import { type RefObject, useLayoutEffect, useRef, useState } from "react";

interface Layer {
  element: HTMLElement;
  level: number;
  onEscape: RefObject<(() => void) | undefined>;
  /** Where the focus was when this layer last held it. */
  lastFocus: HTMLElement | null;
  /** Where the focus was in the page before the first of the open layers took it. */
  opener: Element | null;
}

const FOCUSABLE =
  ":is(a[href], button, input, select, textarea, summary, [tabindex]):not(:disabled, [tabindex='-1'], [hidden], [hidden] *)";

/** Sorted by level, then by time of opening. */
const layers: Layer[] = [];

export const hasOpenLayer = () => layers.length > 0;

/** Told when the last layer has closed and left the focus nowhere, so that the page can give it to its main work. */
const focusClaims = new Set<() => void>();

export function onFocusLeftFree(claim: () => void): () => void {
  focusClaims.add(claim);
  return () => {
    focusClaims.delete(claim);
  };
}

function focusInto({ element, lastFocus }: Layer) {
  if (element.contains(document.activeElement)) return;
  const remembered = lastFocus?.isConnected ? lastFocus : null;
  (remembered ?? element.querySelector<HTMLElement>("[data-autofocus]"))?.focus();
  if (!element.contains(document.activeElement)) element.focus();
}

function keepFocus({ target }: FocusEvent) {
  const top = layers.at(-1);
  if (top?.element.contains(target as Node)) top.lastFocus = target as HTMLElement;
  else if (top) focusInto(top);
}

function wrapTab(event: KeyboardEvent, element: HTMLElement) {
  const stops = [...element.querySelectorAll<HTMLElement>(FOCUSABLE)];
  const [entry, exit] = event.shiftKey ? [stops.at(-1), stops[0]] : [stops[0], stops.at(-1)];
  const focused = document.activeElement;
  if (focused !== exit && focused !== element && element.contains(focused)) return;
  event.preventDefault();
  entry?.focus();
}

function onKeyDown(event: KeyboardEvent) {
  const top = layers.at(-1);
  if (!top || event.defaultPrevented || event.isComposing) return;
  if (event.key === "Tab") wrapTab(event, top.element);
  if (event.key === "Escape") {
    event.preventDefault();
    // A held key must not go on to answer the dialogs underneath.
    if (!event.repeat) top.onEscape.current?.();
  }
}

function open(layer: Layer) {
  layers.push(layer);
  layers.sort((a, b) => a.level - b.level);
  document.addEventListener("keydown", onKeyDown);
  document.addEventListener("focusin", keepFocus);
  focusInto(layers[layers.length - 1]);
}

function close(layer: Layer) {
  const wasTop = layers.at(-1) === layer;
  layers.splice(layers.indexOf(layer), 1);
  if (layers.length === 0) {
    document.removeEventListener("keydown", onKeyDown);
    document.removeEventListener("focusin", keepFocus);
  }
  if (!wasTop) return;
  // React puts the focus back where it was before a commit, so this has to wait until the commit is over.
  queueMicrotask(() => {
    const top = layers.at(-1);
    if (top) focusInto(top);
    else if (document.activeElement === document.body) {
      if (layer.opener instanceof HTMLElement && layer.opener.isConnected) layer.opener.focus();
      if (document.activeElement === document.body) for (const claim of focusClaims) claim();
    }
  });
}

/**
 * Makes the element of the returned ref a layer while the component is mounted. The focus goes to its child marked
 * `data-autofocus`, else to the element itself, which needs `tabIndex={-1}`.
 */
export function useLayer<Target extends HTMLElement>(level: number, onEscape?: () => void) {
  const ref = useRef<Target>(null);
  const latestOnEscape = useRef(onEscape);
  const [opener] = useState(() => layers[0]?.opener ?? document.activeElement);
  useLayoutEffect(() => {
    latestOnEscape.current = onEscape;
  });
  useLayoutEffect(() => {
    if (!ref.current) return;
    const layer: Layer = { element: ref.current, level, onEscape: latestOnEscape, lastFocus: null, opener };
    open(layer);
    return () => close(layer);
  }, [level, opener]);
  return ref;
}
