/** The update check where there is no back end to make it. It offers no download. */
import type { UpdateCheckResult } from "@/platform";
import { product } from "@/product";
import { allowedUrlOr, makerSite } from "./release-links";
import { compareVersions, normalizeVersion } from "./versions";

const MANIFEST_LIMIT_MS = 5000;

interface Question {
  currentVersion: string;
  channel: string;
  timeoutMs: number;
}

type Texts = Partial<Record<string, string>>;
type Offer = Pick<UpdateCheckResult, "source" | "releaseUrl"> &
  Partial<Record<"version" | "minimum" | "name" | "notes" | "publishedAt", string>>;

async function fetchJson<Document>(url: string, accept: string, timeoutMs: number): Promise<Document> {
  const signal = AbortSignal.timeout(timeoutMs);
  const response = await fetch(url, { headers: { Accept: accept }, cache: "no-store", signal });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return response.json();
}

function resultOf(offer: Offer, { currentVersion, channel }: Question): UpdateCheckResult | null {
  const latestVersion = normalizeVersion(offer.version ?? "");
  if (!latestVersion) return null;
  const minSupportedVersion = normalizeVersion(offer.minimum ?? "") || null;
  const mandatoryUpgrade = minSupportedVersion !== null && compareVersions(minSupportedVersion, currentVersion) > 0;
  return {
    currentVersion: normalizeVersion(currentVersion),
    latestVersion,
    hasUpdate: mandatoryUpgrade || compareVersions(latestVersion, currentVersion) > 0,
    mandatoryUpgrade,
    minSupportedVersion,
    releaseUrl: offer.releaseUrl,
    releaseName: offer.name?.trim() || `v${latestVersion}`,
    releaseNotes: offer.notes?.trim() ?? "",
    publishedAt: offer.publishedAt?.trim() ?? "",
    source: offer.source,
    channel,
    assetUrl: "",
    assetName: "",
    assetSize: 0,
  };
}

async function askManifest({ channel, timeoutMs }: Question): Promise<Offer> {
  const url = `${makerSite.origin}/downloads/tessaron/latest.json?t=${Math.floor(Date.now() / 1000)}`;
  const manifest = await fetchJson<Texts>(url, "application/json", Math.min(timeoutMs, MANIFEST_LIMIT_MS));
  const { betaVersion, betaReleaseUrl }: Texts = channel === "beta" ? manifest : {};
  const takesBeta = betaVersion && compareVersions(betaVersion, manifest.version || "0.0.0") >= 0;
  return {
    source: "maker",
    version: takesBeta ? betaVersion : manifest.version,
    minimum: manifest.minSupportedVersion,
    releaseUrl: allowedUrlOr(betaReleaseUrl || manifest.releaseUrl),
    name: manifest.releaseName,
    notes: manifest.notes,
    publishedAt: manifest.publishedAt,
  };
}

async function askReleaseList({ channel, timeoutMs }: Question): Promise<Offer> {
  const url = `${product.releaseApiUrl}/releases${channel === "beta" ? "?per_page=10" : "/latest"}`;
  const releases = await fetchJson<Texts | Texts[]>(url, "application/vnd.github+json", timeoutMs);
  const release = [releases].flat().find(({ draft }) => !draft) ?? {};
  return {
    source: "github",
    version: release.tag_name ?? release.name,
    releaseUrl: allowedUrlOr(release.html_url, product.releasesUrl),
    name: release.name,
    notes: release.body,
    publishedAt: release.published_at,
  };
}

export async function checkFromBrowser(question: Question): Promise<UpdateCheckResult> {
  const answerOf = (ask: typeof askManifest) =>
    ask(question)
      .then((offer) => resultOf(offer, question))
      .catch(() => null);
  const manifest = await answerOf(askManifest);
  if (manifest?.hasUpdate) return manifest;
  const listed = await answerOf(askReleaseList);
  if (listed && (!manifest || compareVersions(listed.latestVersion, manifest.latestVersion) > 0)) return listed;
  if (manifest) return manifest;
  throw new Error("Invalid release payload");
}
