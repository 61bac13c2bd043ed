import { expect, test } from "vitest";
import product from "../../product.json" with { type: "json" };
import { startHeadless, waitFor } from "../support";
import { MakerServices, type ServiceReply, servicePaths } from "../support/maker-services";

const current = product.version;
const setup = { name: "t-x64-setup.exe", url: `${product.websiteUrl}/t.exe`, size: 7 };

async function setUp() {
  const services = await MakerServices.start();
  const app = await startHeadless({ services: services.origin });
  function check(manifest: ServiceReply, listed: ServiceReply, channel: string | null = null) {
    services.overrides[servicePaths.manifest] = manifest;
    services.overrides[channel === "beta" ? servicePaths.releases : servicePaths.latestRelease] = listed;
    return app.invoke("check_for_update", { channel });
  }
  return { services, app, check };
}

test("the manifest decides alone when it has an update", async () => {
  const { services, check } = await setUp();
  const manifest = { version: "v90.0", betaVersion: "91.0.0-beta.2", notes: " fixes ", assets: [setup] };
  expect(await check({ body: `\uFEFF${JSON.stringify(manifest)}` }, {}, "Beta")).toEqual({
    currentVersion: current,
    latestVersion: "90.0",
    hasUpdate: true,
    mandatoryUpgrade: false,
    minSupportedVersion: null,
    releaseUrl: product.websiteUrl,
    releaseName: "v90.0",
    releaseNotes: "fixes",
    publishedAt: "",
    source: "maker",
    channel: "stable",
    assetUrl: setup.url,
    assetName: setup.name,
    assetSize: 7,
  });

  const foreign = { releaseUrl: "https://evil.example/", assets: [{ ...setup, url: "https://evil.example/t.exe" }] };
  const cases: [object, object][] = [
    [manifest, { latestVersion: "91.0.0-beta.2", channel: "beta" }],
    [{ version: "90.0.0", betaVersion: "90.0.0-beta.1" }, { latestVersion: "90.0.0" }],
    [
      { version: current, minSupportedVersion: "v90.0.0" },
      { hasUpdate: true, mandatoryUpgrade: true, minSupportedVersion: "90.0.0" },
    ],
    [{ version: "90.0.0", minSupportedVersion: current }, { mandatoryUpgrade: false }],
    [
      { tag_name: "90.0.0", ...foreign },
      { releaseUrl: product.websiteUrl, assetUrl: "", assetName: "", assetSize: 0 },
    ],
  ];
  for (const [body, result] of cases) expect(await check({ body }, {}, "beta")).toMatchObject(result);
  expect(services.requests()).toEqual(services.requests(servicePaths.manifest));
});

test("otherwise the release list is asked too", async () => {
  const { check } = await setUp();
  const upToDate = { body: { version: current } };
  const release = { tag_name: "v90.0.0", html_url: `${product.repositoryUrl}/releases/90` };
  const draft = { tag_name: "v99.0.0", draft: true };
  expect(await check(upToDate, { body: release })).toMatchObject({
    source: "github",
    hasUpdate: true,
    releaseUrl: release.html_url,
  });
  expect(await check({ status: 500 }, { body: [draft, release] }, "beta")).toMatchObject({ latestVersion: "90.0.0" });
  for (const body of [draft, { tag_name: current }, "<html>"]) {
    expect(await check(upToDate, { body })).toMatchObject({ source: "maker", hasUpdate: false });
  }
});

test("without any answer the manifest's failure is the reason", async () => {
  const { check } = await setUp();
  await expect(check({ status: 429 }, { status: 500 })).rejects.toThrow("检查太频繁，请稍后再试");
  await expect(check({ status: 502 }, { status: 403 })).rejects.toThrow("更新服务器返回错误（502）");
  await expect(check({ body: "<html>" }, { status: 403 })).rejects.toThrow("检查更新失败，请稍后重试");
  expect(await (await startHeadless()).failure("check_for_update")).toBe("连不上更新服务器，请检查网络后再试");
});

test("the usage ping leaves only with consent, the switch and no opt-out", async () => {
  const services = await MakerServices.start();
  const allowed = { privacyConsentAccepted: true, anonymousAnalytics: true };
  const runs = [
    { settings: { ...allowed, privacyConsentAccepted: false } },
    { settings: { ...allowed, anonymousAnalytics: false } },
    { settings: allowed, env: { MAKER_TELEMETRY_OPT_OUT: "1" } },
    // Started last, so that by its ping the others have had their turn.
    { settings: { ...allowed, locale: ` ${"x".repeat(30)}` } },
  ];
  for (const { settings, env } of runs) {
    const app = await startHeadless({ services: services.origin, env });
    await app.updateSettings(settings);
    await app.restart();
  }
  const { body } = await waitFor(() =>
    services.requests(servicePaths.ping).find((ping) => ping.body.locale[0] === "x"),
  );
  expect(services.requests().filter((request) => request.body.locale[0] !== "x")).toEqual([]);
  expect(body).toEqual({
    appKey: "tessaron",
    deviceId: expect.stringMatching(/^[0-9a-f]{32}$/),
    appVersion: current,
    os: "linux",
    osVersion: "",
    arch: expect.any(String),
    channel: "desktop-linux",
    deviceName: `tessaron-linux-${body.deviceId.slice(0, 8)}`,
    locale: "x".repeat(24),
  });
});

test("a service that never answers does not hold up the exit", async () => {
  const { services, app } = await setUp();
  services.overrides[servicePaths.manifest] = () => new Promise(() => {});
  app.request("check_for_update", {}, () => {});
  await waitFor(() => services.requests().length);
  await app.stop();
  // Had the program sat out the time limit, it would have gone on to the release list.
  expect(services.requests()).toHaveLength(1);
});
