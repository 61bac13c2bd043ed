/**
 * What the page asks for before its scripts have loaded: the code of the first screens and the answers to the
 * commands that every window's start sends before its first render. Asked for by the main script, both left only once
 * that script and everything it imports had been fetched and run.
 */

/** The start's commands before the first render, with their arguments as the facade sends them. */
export const earlyCommands: readonly (readonly [command: string, args: object])[] = [
  ["get_settings", {}],
  ["get_vault_lock_status", {}],
  ["list_hosts", {}],
  ["list_snippets", {}],
  ["list_known_hosts", {}],
  ["list_tunnels", { sessionId: null }],
  ["local_list_roots", {}],
  ["mcp_get_status", {}],
  ["mcp_get_audit_log", {}],
  ["list_available_local_shells", {}],
  // The download folder, unless the settings name one.
  ["local_list_dir", { path: null }],
  ["get_maker_account", {}],
];

/** How an early answer is found again: the command and the JSON text of its arguments. */
export const earlyKey = (command: string, args: object): string => `${command} ${JSON.stringify(args)}`;

/**
 * Runs as a script of the page's own as soon as it is parsed: it is written into the page as text, and uses nothing
 * but its arguments and the page's globals. The answers wait in `__TESSARON_EARLY__` for the start to take them.
 */
export function askEarly(commands: readonly (readonly [string, object])[], code: readonly string[]): void {
  for (const path of code) import(/* @vite-ignore */ path).catch(() => {});
  const shell = window.__TESSARON__;
  if (!shell) return;
  const answers = new Map<string, Promise<unknown>>();
  for (const [command, args] of commands) {
    const answer = shell.invoke(command, args);
    // Whoever takes it hears of its failure; one that nobody takes is no error.
    answer.catch(() => {});
    // `earlyKey`, written out: this function reaches the page as its own text, without the module around it.
    answers.set(`${command} ${JSON.stringify(args)}`, answer);
  }
  window.__TESSARON_EARLY__ = answers;
}
