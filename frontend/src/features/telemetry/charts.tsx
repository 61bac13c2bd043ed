import { cx, type Tone, toneText } from "@/ui";

interface Plot {
  width: number;
  height: number;
  /** Kept free above the highest and below the lowest point. */
  margin: number;
  /** The value at the top. */
  scale: number;
}

/** The points of a polyline. A lone value is drawn as a rise from 0. */
function plot(values: number[], { width, height, margin, scale }: Plot): string {
  const series = values.length < 2 ? [0, values[0] ?? 0] : values;
  const x = (index: number) => (index / (series.length - 1)) * width;
  const y = (value: number) => height - margin - (Math.max(0, value) / scale) * (height - 2 * margin);
  return series.map((value, index) => `${x(index).toFixed(1)},${y(value).toFixed(1)}`).join(" ");
}

const LINE = {
  fill: "none",
  stroke: "currentColor",
  strokeLinejoin: "round",
  vectorEffect: "non-scaling-stroke",
} as const;

/** Percentages, in the colour of the text around it. */
export function Sparkline({ values, width, className }: { values: number[]; width: number; className?: string }) {
  const size = { width, height: 14 };
  return (
    <svg {...size} aria-hidden="true" className={cx("shrink-0", className)}>
      <polyline
        {...LINE}
        strokeWidth={1.5}
        points={plot(values, { ...size, margin: 1, scale: Math.max(100, ...values) })}
      />
    </svg>
  );
}

const TREND = { width: 320, height: 76, margin: 3 };
const SERIES_STYLES = [
  { strokeWidth: 1.8, areaOpacity: 0.14 },
  { strokeWidth: 1.6, areaOpacity: 0.1 },
];

interface Series {
  values: number[];
  tone: Tone;
}

/** One or two series on a common scale, which reaches at least `max`. */
export function TrendChart({ label, series, max = 1 }: { label: string; series: Series[]; max?: number }) {
  const { width, height } = TREND;
  const scale = Math.max(max, ...series.flatMap(({ values }) => values));
  return (
    <svg
      role="img"
      aria-label={label}
      viewBox={`0 0 ${width} ${height}`}
      preserveAspectRatio="none"
      className="h-19 w-full shrink-0 grow rounded-md bg-void"
    >
      <line {...LINE} x2={width} y1={height / 2} y2={height / 2} strokeDasharray="3 4" className="text-strong" />
      {series.map(({ values, tone }, index) => {
        const points = plot(values, { ...TREND, scale });
        const { strokeWidth, areaOpacity } = SERIES_STYLES[index];
        return (
          <g key={tone} className={toneText[tone]}>
            <polygon points={`0,${height} ${points} ${width},${height}`} fill="currentColor" opacity={areaOpacity} />
            <polyline {...LINE} points={points} strokeWidth={strokeWidth} />
          </g>
        );
      })}
    </svg>
  );
}
