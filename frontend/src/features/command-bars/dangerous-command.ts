const dangerousPatterns = [
  /\brm\s+-.*r.*f\b/i,
  // Recursive and forced in any order and spelling: -fr, -rfv, -f -r, --force --recursive.
  /\brm(?=\s)(?=.*\s-(?:[a-z]*r|-recursive))(?=.*\s-(?:[a-z]*f|-force))/i,
  /\b(?:mkfs|shutdown|reboot|poweroff|halt|wipefs)\b/i,
  /\bdd\s+if=/i,
  /\bchmod\s+-R\s+777\s+\//i,
  // A function named ":", the start of a fork bomb.
  /:\(\)\s*\{/,
];

/** Whether a command deserves a second look before it goes to every session. */
export const isDangerousCommand = (command: string) => dangerousPatterns.some((pattern) => pattern.test(command));
