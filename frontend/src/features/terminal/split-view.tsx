import { useRef } from "react";
import { appStore, type PaneNode, type PaneSplit, type TabRecord } from "@/store";
import { cx, Gutter } from "@/ui";
import { TerminalPane } from "./pane/terminal-pane";

interface Props<Node> {
  tab: TabRecord;
  node: Node;
  /** The tab is the active one. */
  shown: boolean;
}

function Split({ tab, node, shown }: Props<PaneSplit>) {
  const box = useRef<HTMLDivElement>(null);
  const sideBySide = node.direction === "horizontal";

  function drag({ clientX, clientY }: { clientX: number; clientY: number }) {
    const bounds = box.current?.getBoundingClientRect();
    if (!bounds?.width || !bounds.height) return;
    const ratio = sideBySide ? (clientX - bounds.left) / bounds.width : (clientY - bounds.top) / bounds.height;
    appStore.getState().updateSplitRatio(tab.id, node.id, ratio);
  }

  return (
    <div ref={box} className={cx("flex min-h-0 min-w-0 flex-1", !sideBySide && "flex-col")}>
      <div style={{ flexBasis: `${node.ratio * 100}%` }} className="flex min-h-0 min-w-0 flex-none">
        <SplitView tab={tab} node={node.first} shown={shown} />
      </div>
      <Gutter direction={node.direction} onDrag={drag} />
      <SplitView tab={tab} node={node.second} shown={shown} />
    </div>
  );
}

/** Draws a split tree, with a draggable gutter between the halves of every split. */
export function SplitView({ tab, node, shown }: Props<PaneNode>) {
  if (node.type === "split") return <Split key={node.id} tab={tab} node={node} shown={shown} />;
  const isMaximized = node.paneId === tab.maximizedPaneId;
  return (
    <TerminalPane
      key={node.paneId}
      tabId={tab.id}
      leaf={node}
      isActive={shown && (isMaximized || node.paneId === tab.activePaneId)}
      isMaximized={isMaximized}
      broadcastMode={tab.broadcastMode}
    />
  );
}
