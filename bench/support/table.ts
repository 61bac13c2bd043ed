import type { Figure } from "./figure";

const HEADINGS = ["Area", "Figure", "Ours", "Peer", "Ratio", "Target"];

export function formatTable(figures: (Figure & { area: string })[]): string {
  const rows = [HEADINGS, ...figures.map((figure) => [figure.area, ...cells(figure)])];
  const widths = HEADINGS.map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  const line = (row: string[]) => row.map((cell, column) => cell.padEnd(widths[column])).join("  ");
  return rows.map((row) => line(row).trimEnd()).join("\n");
}

function cells({ name, unit, value, peer, target }: Figure): string[] {
  const judged = peer ? value / peer.value : value;
  return [
    name,
    `${rounded(value)} ${unit}`,
    peer ? `${rounded(peer.value)} ${unit} (${peer.name})` : "",
    peer ? judged.toFixed(2) : "",
    target ? verdict(judged, target) : "",
  ];
}

function verdict(value: number, target: NonNullable<Figure["target"]>): string {
  const [bound, met] =
    "atLeast" in target
      ? [`>= ${target.atLeast}`, value >= target.atLeast]
      : [`<= ${target.atMost}`, value <= target.atMost];
  return `${bound} ${met ? "met" : "MISSED"}`;
}

function rounded(value: number): number {
  return value >= 100 ? Math.round(value) : Number(value.toPrecision(3));
}
