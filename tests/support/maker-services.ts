import { createHash, randomUUID } from "node:crypto";
import { createServer, type IncomingHttpHeaders, type IncomingMessage } from "node:http";
import { text } from "node:stream/consumers";
import product from "../../product.json" with { type: "json" };
import type { Json } from "./backend";
import { LOOPBACK, listen } from "./ports";

export interface ServiceRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  headers: IncomingHttpHeaders;
  body: Json;
}

/** A `body` that is no text is sent as JSON. */
export interface ServiceReply {
  status?: number;
  headers?: Record<string, string[]>;
  body?: unknown;
}

type Route = (request: ServiceRequest) => ServiceReply | Promise<ServiceReply>;

const releases = `${new URL(product.releaseApiUrl).pathname}/releases`;
export const servicePaths = {
  ping: "/api/v1/inquiry/device-ping",
  feedback: "/api/v1/inquiry/feedback",
  manifest: "/downloads/tessaron/latest.json",
  releases,
  latestRelease: `${releases}/latest`,
};

const CLIENT = { client_id: "tessaron-desktop", redirect_uri: "http://127.0.0.1:41889/callback" };

const refuse = (status: number, message: string): ServiceReply => ({ status, body: { code: 1, message } });
const succeed = (data?: unknown): ServiceReply => ({ body: { code: "00000", data } });
const agree = (given: Json, wanted: Json, keys = Object.keys(wanted)) =>
  keys.every((key) => given[key] === wanted[key]);

/** Codes and refresh tokens work once. */
function spend<Value>(issued: Map<string, Value>, key: string): Value | undefined {
  const value = issued.get(key);
  issued.delete(key);
  return value;
}

function issue<Value>(issued: Map<string, Value>, value: Value): string {
  const key = randomUUID();
  issued.set(key, value);
  return key;
}

/** Stands in for the maker's site, with an account service as strict as a real one. Unknown paths give 404. */
export class MakerServices {
  origin = "";
  readonly users = new Map([["alice", { password: " secret ", email: "alice@tessaron.example" }]]);
  readonly tickets: Json[] = [];
  /** Answers that replace the service's own, by path. */
  readonly overrides: Record<string, ServiceReply | Route> = {};
  tokenLifetime = 900;

  private readonly log: ServiceRequest[] = [];
  private readonly authorizations = new Map<string, Record<string, string>>();
  private readonly codes = new Map<string, { name: string; challenge: string }>();
  private readonly accessTokens = new Map<string, string>();
  private readonly refreshTokens = new Map<string, string>();

  private readonly routes: Record<string, Route> = {
    "/auth/authorize": ({ query }) => this.authorize(query),
    "/auth/login": (request) => this.login(request, request.body.account),
    "/auth/register": (request) => this.register(request),
    "/auth/token": ({ body }) => this.token(body),
    "/auth/delete-account": this.signedIn(({ password, confirm }, name) => {
      if (confirm !== "DELETE" || password !== this.users.get(name)?.password) return refuse(403, "密码不正确");
      this.users.delete(name);
      return { body: { code: 0 } };
    }),
    [`${servicePaths.feedback}/submit`]: this.signedIn((ticket) => {
      const id = this.tickets.length + 1;
      const filed = { id, ticket_no: `FB-${id}`, created_at: "2026-01-02 03:04", status: "open", user_read: true };
      this.tickets.push({ ...ticket, ...filed });
      return succeed(filed);
    }),
    [`${servicePaths.feedback}/mine`]: this.signedIn(() =>
      succeed({ items: this.tickets, unread_count: this.tickets.filter((ticket) => !ticket.user_read).length }),
    ),
    [`${servicePaths.feedback}/mark-read`]: this.signedIn(({ id, all }) => {
      for (const ticket of this.tickets) ticket.user_read ||= all || ticket.id === id;
      return succeed();
    }),
  };

  static async start(): Promise<MakerServices> {
    const services = new MakerServices();
    const server = createServer(async (request, response) => {
      const { status = 200, headers, body = "" } = await services.answer(request);
      response.writeHead(status, headers).end(typeof body === "string" ? body : JSON.stringify(body));
    });
    services.origin = `http://${LOOPBACK}:${await listen(server)}`;
    return services;
  }

  /** The requests so far, or those for one path. */
  requests(path?: string): ServiceRequest[] {
    return this.log.filter((request) => !path || request.path === path);
  }

  private async answer(incoming: IncomingMessage): Promise<ServiceReply> {
    const { pathname: path, searchParams } = new URL(incoming.url ?? "", this.origin);
    const body = JSON.parse((await text(incoming)) || "null");
    const request = {
      method: incoming.method ?? "GET",
      path,
      query: Object.fromEntries(searchParams),
      headers: incoming.headers,
      body,
    };
    this.log.push(request);
    const route = this.overrides[path] ?? this.routes[path] ?? { status: 404 };
    return typeof route === "function" ? route(request) : route;
  }

  private authorize(query: Record<string, string>): ServiceReply {
    if (!agree(query, { ...CLIENT, response_type: "code", code_challenge_method: "S256" })) return { status: 400 };
    const cookies = ["theme=dark", `maker_auth_csrf=${issue(this.authorizations, query)}; Path=/; HttpOnly`];
    return { status: 302, headers: { "Set-Cookie": cookies, Location: ["/login-page"] } };
  }

  private login({ headers, body }: ServiceRequest, name: string): ServiceReply {
    const begun = spend(this.authorizations, body.csrf_token);
    if (!begun || headers.cookie !== `maker_auth_csrf=${body.csrf_token}`) return refuse(403, "bad CSRF token");
    if (!agree(body, begun, ["client_id", "redirect_uri", "state", "code_challenge", "scope"])) {
      return refuse(400, "another authorisation");
    }
    if (this.users.get(name)?.password !== body.password) return refuse(200, "账号或密码错误");
    const code = issue(this.codes, { name, challenge: begun.code_challenge });
    return { body: { code: 0, redirect_to: `${CLIENT.redirect_uri}?code=${code}&state=${begun.state}` } };
  }

  private register(request: ServiceRequest): ServiceReply {
    const { username, password, email } = request.body;
    if (this.users.has(username)) return refuse(409, "用户名已存在");
    this.users.set(username, { password, email });
    return this.login(request, username);
  }

  private token(grant: Json): ServiceReply {
    const isRefresh = agree(grant, { grant_type: "refresh_token", client_id: CLIENT.client_id });
    const name = isRefresh ? spend(this.refreshTokens, grant.refresh_token) : this.redeemCode(grant);
    if (!name) return { status: 400, body: { error_description: "invalid grant" } };
    return {
      body: {
        access_token: issue(this.accessTokens, name),
        refresh_token: issue(this.refreshTokens, name),
        expires_in: this.tokenLifetime,
        user: { sub: `id-${name}`, name, email: this.users.get(name)?.email },
      },
    };
  }

  private redeemCode(grant: Json): string | undefined {
    const code = spend(this.codes, grant.code);
    const challenge = createHash("sha256").update(String(grant.code_verifier)).digest("base64url");
    const valid = agree(grant, { ...CLIENT, grant_type: "authorization_code" }) && code?.challenge === challenge;
    return valid ? code.name : undefined;
  }

  private signedIn(route: (body: Json, name: string) => ServiceReply): Route {
    return ({ headers, body }) => {
      const name = this.accessTokens.get(headers.authorization?.replace(/^Bearer /, "") ?? "");
      return name ? route(body, name) : refuse(401, "未登录");
    };
  }
}
