export interface CloudSyncSettings {
  enabled: boolean;
  provider: string;
  endpointUrl: string;
  username: string;
  hasPassword: boolean;
  hasPassphrase: boolean;
  remoteFileName: string;
  syncSecrets: boolean;
  syncSettings: boolean;
  lastSyncAt: number | null;
  lastSyncDirection: string | null;
  lastRevision: number;
  lastRevisionDigest: string | null;
}

export interface CloudSyncResult {
  action: "test" | "push" | "pull";
  ok: boolean;
  revision: number;
  hostsCount: number;
  snippetsCount: number;
  knownHostsCount: number;
  remoteUrl: string;
  timestampSec: number;
  message: string;
}

export interface AccountStatus {
  loggedIn: boolean;
  sub: string;
  name: string;
  email: string;
  role: string;
}

export interface FeedbackSubmitInput {
  category: string;
  rating: number;
  title: string;
  content: string;
  contact: string;
  includeDiagnostics: boolean;
  diagnosticsSummary?: unknown;
}

export interface FeedbackReceipt {
  data?: { ticket_no?: string } | null;
}

/** Passed on from the feedback service unchanged, hence its spelling of the keys. */
export interface FeedbackTicket {
  id: number;
  ticket_no: string;
  created_at: string;
  status: string;
  title: string;
  content: string;
  admin_reply: string | null;
  replied_at: string | null;
  user_read: boolean;
}

export interface FeedbackList {
  items: FeedbackTicket[];
  unread_count: number;
}

export interface UpdateCheckResult {
  currentVersion: string;
  latestVersion: string;
  hasUpdate: boolean;
  mandatoryUpgrade: boolean;
  minSupportedVersion: string | null;
  releaseUrl: string;
  releaseName: string;
  releaseNotes: string;
  publishedAt: string;
  source: string;
  channel: string;
  assetUrl: string;
  assetName: string;
  assetSize: number;
}
