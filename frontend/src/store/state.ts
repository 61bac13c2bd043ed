import type { StateCreator } from "zustand";
import type { ClosingSlice } from "./slices/closing";
import type { DialogsSlice } from "./slices/dialogs";
import type { ExchangeSlice } from "./slices/exchange";
import type { HostsSlice } from "./slices/hosts";
import type { McpSlice } from "./slices/mcp";
import type { PanelsSlice } from "./slices/panels";
import type { PromptsSlice } from "./slices/prompts";
import type { ReconnectSlice } from "./slices/reconnect";
import type { SendingSlice } from "./slices/sending";
import type { SessionsSlice } from "./slices/sessions";
import type { SettingsSlice } from "./slices/settings";
import type { SftpViewsSlice } from "./slices/sftp-views";
import type { SnippetsSlice } from "./slices/snippets";
import type { StartupSlice } from "./slices/startup";
import type { TabsSlice } from "./slices/tabs";
import type { TelemetrySlice } from "./slices/telemetry";
import type { TransfersSlice } from "./slices/transfers";
import type { TunnelsSlice } from "./slices/tunnels";
import type { WorkspacesSlice } from "./slices/workspaces";

export type AppState = ClosingSlice &
  DialogsSlice &
  ExchangeSlice &
  HostsSlice &
  McpSlice &
  PanelsSlice &
  PromptsSlice &
  ReconnectSlice &
  SendingSlice &
  SessionsSlice &
  SettingsSlice &
  SftpViewsSlice &
  SnippetsSlice &
  StartupSlice &
  TabsSlice &
  TelemetrySlice &
  TransfersSlice &
  TunnelsSlice &
  WorkspacesSlice;

/** Makes one concern's fields and actions. Actions are the only writers, and replace records instead of changing them. */
export type Slice<T> = StateCreator<AppState, [], [], T>;
