import { clamp } from "@/lib/numbers";
import type { SessionKind } from "@/platform";
import { makeUiId } from "./ui-id";

export type PaneStatus = "connected" | "connecting" | "disconnected";
/** "horizontal" puts the children side by side. */
export type SplitDirection = "horizontal" | "vertical";

export interface PaneLeaf {
  type: "leaf";
  paneId: string;
  sessionId: string;
  kind: SessionKind;
  title: string;
  status: PaneStatus;
  /** Raised by each reconnection, which makes the pane open its shell again. */
  reconnectNonce?: number;
}

export interface PaneSplit {
  type: "split";
  id: string;
  direction: SplitDirection;
  /** The share of the length that `first` takes. */
  ratio: number;
  first: PaneNode;
  second: PaneNode;
}

export type PaneNode = PaneLeaf | PaneSplit;

/** Rebuilds a tree from the leaves up. Subtrees without a change keep their identity, so their views do not render. */
function transform(node: PaneNode, visit: (node: PaneNode) => PaneNode): PaneNode {
  if (node.type === "leaf") return visit(node);
  const first = transform(node.first, visit);
  const second = transform(node.second, visit);
  return visit(first === node.first && second === node.second ? node : { ...node, first, second });
}

function replaceLeaf(root: PaneNode, paneId: string, replace: (leaf: PaneLeaf) => PaneNode): PaneNode {
  return transform(root, (node) => (node.type === "leaf" && node.paneId === paneId ? replace(node) : node));
}

/** The leaves from left to right and from top to bottom. */
export function listPaneLeaves(node: PaneNode): PaneLeaf[] {
  return node.type === "leaf" ? [node] : [...listPaneLeaves(node.first), ...listPaneLeaves(node.second)];
}

export function findPaneLeaf(root: PaneNode, paneId: string | null | undefined): PaneLeaf | undefined {
  return listPaneLeaves(root).find((leaf) => leaf.paneId === paneId);
}

/** Halves a pane; the new leaf goes to the right or below. */
export function splitPaneLeaf(root: PaneNode, paneId: string, direction: SplitDirection, second: PaneLeaf): PaneNode {
  return replaceLeaf(root, paneId, (first) => ({
    type: "split",
    id: makeUiId("split"),
    direction,
    ratio: 0.5,
    first,
    second,
  }));
}

/** The leaf's sibling takes over its parent's whole area. Null when nothing is left. */
export function removePaneLeaf(node: PaneNode, paneId: string): PaneNode | null {
  if (node.type === "leaf") return node.paneId === paneId ? null : node;
  const first = removePaneLeaf(node.first, paneId);
  const second = removePaneLeaf(node.second, paneId);
  return first && second ? { ...node, first, second } : (first ?? second);
}

export function setSplitRatioInTree(root: PaneNode, splitId: string, ratio: number): PaneNode {
  const clamped = clamp(ratio, 0.18, 0.82);
  return transform(root, (node) => (node.type === "split" && node.id === splitId ? { ...node, ratio: clamped } : node));
}

export function setLeafStatus(root: PaneNode, paneId: string, status: PaneStatus): PaneNode {
  return replaceLeaf(root, paneId, (leaf) => ({ ...leaf, status }));
}

/** Marks a leaf as connected anew, to the given session. */
export function updateLeafSession(root: PaneNode, paneId: string, sessionId: string): PaneNode {
  return replaceLeaf(root, paneId, (leaf) => ({
    ...leaf,
    sessionId,
    status: "connected",
    reconnectNonce: (leaf.reconnectNonce ?? 0) + 1,
  }));
}
