import { onTestFinished } from "vitest";
import { Listeners } from "./listeners";

/** For unit tests: a desktop shell that notes every call and lets `answer` reply. It goes away with the test. */
// biome-ignore lint/suspicious/noExplicitAny: each test knows the arguments of the commands that it answers
export function installFakeDesktop(answer: (command: string, args: any) => unknown = () => null) {
  const calls: [command: string, args: unknown][] = [];
  const listeners = new Listeners();
  window.__TESSARON__ = {
    label: "main",
    listen: (event, handler) => listeners.add(event, handler),
    async invoke(command, args = {}) {
      const sent = JSON.parse(JSON.stringify(args));
      calls.push([command, sent]);
      return answer(command, sent);
    },
  };
  onTestFinished(() => {
    delete window.__TESSARON__;
  });
  return { calls, listeners };
}
