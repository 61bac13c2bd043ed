import { createServer, type IncomingHttpHeaders, type ServerResponse } from "node:http";
import { text } from "node:stream/consumers";
import type { Json } from "./backend";
import { LOOPBACK, listen } from "./ports";
import { waitFor } from "./wait";

/** One line of server-sent events. */
export const dataLine = (event: unknown) => `data: ${JSON.stringify(event)}\r\n\r\n`;

export const openAiDelta = (content: string) => dataLine({ choices: [{ delta: { content } }] });

/** A request that waits for the test to answer it. */
export class AiCall {
  constructor(
    readonly path: string,
    readonly headers: IncomingHttpHeaders,
    readonly body: Json,
    readonly response: ServerResponse,
  ) {}

  answer(body: unknown, status = 200): void {
    this.response.writeHead(status, { "Content-Type": "application/json" });
    this.response.end(typeof body === "string" ? body : JSON.stringify(body));
  }

  /** Adds to an event stream and leaves it open. */
  stream(...pieces: (string | Buffer)[]): ServerResponse {
    if (!this.response.headersSent)
      this.response.writeHead(200, { "Content-Type": "text/event-stream; charset=utf-8" });
    for (const piece of pieces) this.response.write(piece);
    return this.response;
  }
}

/** Stands in for a chat service of any dialect. */
export async function startAiService() {
  const calls: AiCall[] = [];
  const server = createServer(async (request, response) => {
    calls.push(new AiCall(request.url ?? "", request.headers, JSON.parse(await text(request)), response));
  });
  const url = `http://${LOOPBACK}:${await listen(server)}`;
  return { url, nextCall: () => waitFor(() => calls.shift(), "a request to the AI service") };
}
