/** What a colour means; the theme says what it looks like. */
export type Tone = "neutral" | "accent" | "success" | "warning" | "danger" | "violet";

export const toneText: Record<Tone, string> = {
  neutral: "text-secondary",
  accent: "text-accent",
  success: "text-success",
  warning: "text-warning",
  danger: "text-danger",
  violet: "text-violet",
};

export const toneFill: Record<Tone, string> = {
  neutral: "bg-muted",
  accent: "bg-accent",
  success: "bg-success",
  warning: "bg-warning",
  danger: "bg-danger",
  violet: "bg-violet",
};

/** A faint background with a matching border. */
export const toneWash: Record<Tone, string> = {
  neutral: "border-hairline bg-elevated",
  accent: "border-accent/30 bg-accent/10",
  success: "border-success/30 bg-success/10",
  warning: "border-warning/30 bg-warning/10",
  danger: "border-danger/30 bg-danger/10",
  violet: "border-violet/30 bg-violet/10",
};
