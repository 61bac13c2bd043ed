import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { defaultUiSettings } from "@/platform";
import { installFakeDesktop } from "@/platform/fake-desktop";
import { product } from "@/product";
import { appStore } from "@/store";
import { allowedUrlOr } from "./release-links";
import { checkForAppUpdate } from "./update-check";
import { UpdatePrompt } from "./update-prompt";
import { compareVersions } from "./versions";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
});

const pass = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

function allow(settings: object = {}) {
  const allowed = { ...defaultUiSettings, privacyConsentAccepted: true, checkUpdates: true, ...settings };
  act(() => appStore.setState({ initialized: true, settings: allowed }));
}

/** Starts the prompt on a desktop whose checks give these answers in turn; null is a failure. */
function start(answers: (object | null)[], settings?: object) {
  vi.useFakeTimers();
  const { calls } = installFakeDesktop(() => {
    const answer = answers.shift();
    if (!answer) throw "unreachable";
    return { hasUpdate: true, latestVersion: "1.0.0", ...answer };
  });
  allow(settings);
  return { calls, ...render(<UpdatePrompt />) };
}

test("versions are ordered as semantic versions", () => {
  const rising = ["0.9.1", "v0.10", "1.2.3-9", "1.2.3-alpha", "1.2.3-beta", "1.2.3-beta.2", "1.2.3-beta.10", "1.2.3+x"];
  expect([...rising].reverse().sort(compareVersions)).toEqual(rising);
  expect(compareVersions("v1.2+build7", "1.2.0")).toBe(0);
});

test("links must stay on the two sites", () => {
  const inside = `${product.repositoryUrl}/a..b?c=/../`;
  expect(allowedUrlOr(` ${inside} `, "")).toBe(inside);
  for (const way of ["/../x", "/%2E%2e/x", "/..\\x", "/.\t./x", "/..", "-fork/x"]) {
    expect(allowedUrlOr(product.repositoryUrl + way, "")).toBe("");
  }
});

test("a browser asks the two sources itself", async () => {
  const manifest = { version: "0.9.1", betaVersion: "1.0.0-beta.1" };
  const answer = async (url: string) => Response.json(url.includes("latest.json") ? manifest : { tag_name: "v0.10" });
  vi.stubGlobal("fetch", answer);
  expect(await checkForAppUpdate("0.9.1", "beta")).toMatchObject({ source: "maker", latestVersion: "1.0.0-beta.1" });
  expect(await checkForAppUpdate("0.9.1")).toMatchObject({ source: "github", latestVersion: "0.10", hasUpdate: true });
  vi.stubGlobal("fetch", async () => new Response("", { status: 500 }));
  await expect(checkForAppUpdate("0.9.1")).rejects.toThrow("Invalid release payload");
});

test("a skipped version is announced again only when it is mandatory", async () => {
  async function cardFor(answer: object) {
    const { container, unmount } = start([answer]);
    await pass(1800);
    const text = container.textContent;
    const skip = screen.queryByText("跳过此版本");
    if (skip) fireEvent.click(skip);
    unmount();
    return text;
  }
  expect(await cardFor({})).toContain("Tessaron v1.0.0 已发布");
  expect(await cardFor({})).toBe("");
  expect(await cardFor({ mandatoryUpgrade: true })).toMatch(/安全更新 v1\.0\.0.*详情$/);
  expect(await cardFor({ latestVersion: "1.0.1" })).toContain("v1.0.1");
});

test("a failed check is tried once more, and never a third time", async () => {
  const { calls, container } = start([null, null, {}]);
  await pass(1800 + 11_999);
  expect(calls).toHaveLength(1);
  await pass(3_600_000);
  expect(calls).toHaveLength(2);
  expect(container.textContent).toBe("");
});

test("nothing is asked without consent, nor once the check has been switched off", async () => {
  const { calls } = start([{}], { privacyConsentAccepted: false });
  await pass(60_000);
  allow();
  await pass(1000);
  allow({ checkUpdates: false });
  allow();
  await pass(60_000);
  expect(calls).toEqual([]);
});
