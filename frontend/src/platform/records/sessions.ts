/** Who serves a session: the back end (SSH, telnet and serial alike), a local shell, or the in-page demo. */
export type SessionKind = "ssh" | "local" | "demo";

export interface ConnectResult {
  sessionId: string;
  hostLabel: string;
  homeDir: string;
}

export interface ActiveSessionInfo extends ConnectResult {
  host: string;
  port: number;
  username: string;
  sourceHostId: string | null;
}

export interface ExecResult {
  stdout: string;
  stderr: string;
  exitCode: number;
  rttMs: number;
  /** Present when the command was given up: the rest is what came until then. */
  timedOut?: true;
}

/**
 * Pane output on the wire: base64, or a list of byte values from hosts that send those. The desktop gives output that
 * is UTF-8 as `text`, with its `size` in bytes, to a listener that takes text.
 */
export interface TerminalDataEvent {
  paneId: string;
  dataB64?: string;
  data?: number[];
  text?: string;
  size?: number;
}

export interface TerminalData {
  paneId: string;
  data: Uint8Array;
}

/** Pane output for the terminal, which takes a text as readily as bytes. */
export interface TerminalOutput {
  paneId: string;
  /** A text stands for its UTF-8 bytes. */
  data: Uint8Array | string;
  /** In bytes. */
  size: number;
}

export interface TerminalClosedEvent {
  paneId: string;
  reason: string;
}

export interface HostKeyPrompt {
  promptId: string;
  host: string;
  port: number;
  algorithm: string;
  fingerprint: string;
  mismatch: boolean;
  previousFingerprint: string | null;
}

export interface AuthPromptItem {
  prompt: string;
  echo: boolean;
}

export interface AuthPromptRequest {
  promptId: string;
  host: string;
  port: number;
  username: string;
  name: string;
  instructions: string;
  prompts: AuthPromptItem[];
}

export interface SerialPortEntry {
  path: string;
  label: string;
}

export interface LocalShellProfile {
  id: string;
  label: string;
  available: boolean;
}

export interface RecordingInfo {
  fileName: string;
  title: string;
  createdAt: number;
  sizeBytes: number;
  width: number;
  height: number;
}

/** A file's place among those that one `rz` gets. */
export interface ZmodemBatchPosition {
  index: number;
  count: number;
}

export interface ZmodemSentFile {
  fileName: string;
  size: number;
}

export interface ZmodemSavedFile {
  path: string;
  size: number;
}
