import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "vitest";
import { startHeadless, waitFor } from "../support";
import { MakerServices, type ServiceReply, servicePaths } from "../support/maker-services";

const signedOut = { loggedIn: false, sub: "", name: "", email: "", role: "" };
const alice = { loggedIn: true, sub: "id-alice", name: "alice", email: "alice@tessaron.example", role: "USER" };
const ticket = {
  category: "bug",
  rating: 9,
  title: " t ",
  content: " 四个汉字 ",
  contact: "",
  includeDiagnostics: true,
};

async function setUp() {
  const services = await MakerServices.start();
  const app = await startHeadless({ services: services.origin });
  const signIn = (password = " secret ") => app.invoke("login_maker_account", { account: " alice ", password });
  return { services, app, signIn, file: join(app.dataDir, "maker_account.json") };
}

test("signing in survives a restart, with the tokens encrypted, until signing out", async () => {
  const { services, app, signIn, file } = await setUp();
  await expect(signIn("secret")).rejects.toThrow("账号或密码错误");
  expect(await signIn()).toEqual(alice);
  expect(services.requests("/login-page")).toEqual([]);
  const encrypted = expect.stringMatching(/^enc:v1:/);
  expect(JSON.parse(readFileSync(file, "utf8"))).toMatchObject({ accessToken: encrypted, refreshToken: encrypted });

  await app.restart();
  expect(await app.invoke("get_maker_account")).toEqual(alice);
  await app.invoke("logout_maker_account");
  await app.invoke("logout_maker_account");
  expect(await app.invoke("get_maker_account")).toEqual(signedOut);

  mkdirSync(file);
  expect(await app.failure("logout_maker_account")).toMatch(/^清除本地登录凭证失败: /);
});

test("a sign-in that goes wrong at any step saves nothing", async () => {
  const { services, signIn, file } = await setUp();
  const redirect = (query: string) => ({ body: { code: 0, redirect_to: `http://127.0.0.1/callback?${query}` } });
  const cases: [string, ServiceReply, string][] = [
    ["/auth/authorize", {}, "未能获取认证会话令牌"],
    ["/auth/login", { body: "<html>" }, "认证失败，请核对账号信息"],
    ["/auth/login", { body: { code: 0 } }, "认证服务未返回授权码"],
    ["/auth/login", redirect("code=c"), "回调地址缺少 OAuth state"],
    ["/auth/login", redirect("code=c&state=foreign"), "OAuth state 校验失败"],
    ["/auth/token", { status: 400, body: { error_description: "expired", message: "no" } }, "expired"],
    ["/auth/token", { body: { refresh_token: "r" } }, "签发登录令牌失败"],
  ];
  for (const [path, reply, error] of cases) {
    services.overrides[path] = reply;
    await expect(signIn()).rejects.toThrow(error);
    delete services.overrides[path];
  }
  expect(services.requests("/auth/token")).toHaveLength(2);
  expect(existsSync(file)).toBe(false);
});

test("an account file in clear is encrypted, and a damaged one reads as signed out", async () => {
  const { app, file } = await setUp();
  const account = { ...alice, accessToken: "plain-token", refreshToken: "", expiresAt: 1 };
  writeFileSync(file, JSON.stringify(account));
  expect(await app.invoke("get_maker_account")).toEqual(alice);
  expect(readFileSync(file, "utf8")).not.toContain("plain-token");
  expect(await app.failure("list_my_feedbacks")).toContain("登录会话已过期");
  for (const damage of [{ expiresAt: -1 }, { role: undefined }, { accessToken: "enc:v1:AAAA" }]) {
    writeFileSync(file, JSON.stringify({ ...account, ...damage }));
    expect(await app.invoke("get_maker_account")).toEqual(signedOut);
  }
});

test("calls that find the token expiring share one refresh", async () => {
  const { services, app, signIn } = await setUp();
  services.tokenLifetime = 60;
  await signIn();
  services.tokenLifetime = 900;
  await Promise.all(Array.from({ length: 6 }, () => app.invoke("list_my_feedbacks")));
  expect(services.requests("/auth/token").map(({ body }) => body.grant_type)).toEqual([
    "authorization_code",
    "refresh_token",
  ]);
});

test("only a refusal of the refresh ends the sign-in", async () => {
  const { services, app, signIn } = await setUp();
  services.tokenLifetime = 0;
  await signIn();
  for (const outage of [{ status: 503 }, { status: 429 }, { body: "<html>" }]) {
    services.overrides["/auth/token"] = outage;
    await app.failure("list_my_feedbacks");
    expect(await app.invoke("get_maker_account")).toEqual(alice);
  }
  services.overrides["/auth/token"] = { status: 401 };
  expect(await app.failure("list_my_feedbacks")).toContain("登录会话已失效");
  expect(await app.invoke("get_maker_account")).toEqual(signedOut);
});

test("a refresh under way does not undo a sign-out", async () => {
  const { services, app, signIn, file } = await setUp();
  services.tokenLifetime = 0;
  await signIn();
  let answer: ((reply: ServiceReply) => void) | undefined;
  services.overrides["/auth/token"] = () => new Promise((resolve) => (answer = resolve));
  const listing = app.failure("list_my_feedbacks");
  const answerRefresh = await waitFor(() => answer);
  const signingOut = app.invoke("logout_maker_account");
  answerRefresh({ body: { access_token: "late" } });
  await Promise.all([listing, signingOut]);
  expect(existsSync(file)).toBe(false);
});

test("a new user registers, sends feedback, reads the reply and deletes the account", async () => {
  const { services, app } = await setUp();
  expect(await app.failure("submit_app_feedback", { input: ticket })).toContain("请先登录");
  const form = { username: " 王 ", password: "密码", email: "" };
  expect(await app.failure("register_maker_account", { ...form, username: " ab " })).toContain("用户名至少 3 位");
  expect(await app.invoke("register_maker_account", form)).toMatchObject({ loggedIn: true, name: "王" });

  expect(await app.failure("submit_app_feedback", { input: { ...ticket, content: " abc " } })).toContain("4 个字");
  expect((await app.invoke("submit_app_feedback", { input: ticket })).data.ticket_no).toBe("FB-1");
  const unwanted = { includeDiagnostics: false, diagnosticsSummary: { hostCount: 3 } };
  await app.invoke("submit_app_feedback", { input: { ...ticket, ...unwanted, rating: 0 } });
  expect(services.tickets).toMatchObject([
    { app_key: "tessaron", rating: 5, title: "t", content: "四个汉字", diagnostics: { app: "Tessaron", os: "linux" } },
    { rating: 1, diagnostics: "" },
  ]);

  for (const each of services.tickets) each.user_read = false;
  await app.invoke("mark_feedback_read", { feedbackId: 2 });
  expect((await app.invoke("list_my_feedbacks")).unread_count).toBe(1);
  services.overrides[`${servicePaths.feedback}/mark-read`] = { status: 500 };
  expect(await app.failure("mark_feedback_read", { all: true })).toBe("标记已读失败 (HTTP 500)");

  expect(await app.failure("delete_maker_account", { password: "wrong" })).toBe("密码不正确");
  expect(await app.invoke("delete_maker_account", { password: "密码" })).toBe("账号已永久注销");
  expect(await app.invoke("get_maker_account")).toEqual(signedOut);
  expect(services.users.has("王")).toBe(false);
});
