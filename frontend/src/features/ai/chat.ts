/** The panel's state and what changes it. Kept outside the view, so that it outlasts closing the panel and zen mode. */
import { toast } from "sonner";
import { create } from "zustand";
import { isTypeable } from "@/lib/shell";
import {
  type AiChatMessage,
  type AiChatReply,
  type AiChatRequest,
  type AiCommandSuggestion,
  backend,
} from "@/platform";
import { type AiDraft, appStore, isTerminalTab, selectActiveSession, selectActiveTab } from "@/store";
import { readTerminalTail } from "../terminal/pane-streams";

const historyLength = 6;

export type ChatMode = NonNullable<AiChatRequest["mode"]>;

export interface ChatMessage extends AiChatMessage {
  id: string;
  /** Set once the reply has arrived whole. */
  answer?: AiChatReply;
  /** While the reply still comes. */
  streaming?: boolean;
  /** Why a reply ended before it was whole; what came of it is kept. */
  cutShort?: string;
}

interface ChatState {
  mode: ChatMode;
  input: string;
  /** Terminal output that goes with the next question. */
  context: string;
  messages: ChatMessage[];
  sending: boolean;
  /** Ends the reply that is coming, once it can be ended. */
  stop: (() => void) | null;
  configOpen: boolean;
  /** The risky command that awaits its second click. */
  armedCommand: string | null;
}

export const useChat = create<ChatState>(() => ({
  mode: "generate",
  input: "",
  context: "",
  messages: [],
  sending: false,
  stop: null,
  configOpen: false,
  armedCommand: null,
}));

export const setChat = useChat.setState;

export const lineCount = (text: string) => text.split("\n").length;

export const isRisky = ({ riskLevel }: AiCommandSuggestion) => riskLevel === "high" || riskLevel === "critical";

export function takeDraft({ mode, prompt, context }: AiDraft): void {
  setChat((chat) => ({ mode: mode ?? chat.mode, input: prompt ?? chat.input, context: context ?? chat.context }));
  appStore.getState().clearAiDraft();
}

export function grabTerminal(): void {
  const tab = selectActiveTab(appStore.getState());
  if (!tab || !isTerminalTab(tab)) return void toast.info("当前没有活跃的终端窗格");
  const context = readTerminalTail(tab.activePaneId);
  if (!context.trim()) return void toast.info("当前终端暂无可抓取输出");
  setChat({ context, mode: "explain" });
  toast.success(`已抓取当前终端最近 ${lineCount(context)} 行输出（发送前自动脱敏）`);
}

function describeTarget(): Pick<AiChatRequest, "hostLabel" | "osHint"> {
  const state = appStore.getState();
  const session = selectActiveSession(state);
  const reading = session && state.latestTelemetry[session.sessionId];
  return { hostLabel: session?.hostLabel ?? null, osHint: reading ? `${reading.osName} (${reading.arch})` : null };
}

/** A long reply comes in thousands of pieces: the panel draws what came at most this often. */
export const redrawIntervalMs = 100;

/** Adds the question and an empty reply, and returns the function that changes that reply. */
function beginTurn(question: string) {
  const now = Date.now();
  const asked: ChatMessage = { id: `u-${now}`, role: "user", content: question };
  const placeholder: ChatMessage = { id: `a-${now}`, role: "assistant", content: "", streaming: true };
  setChat(({ messages }) => ({ messages: [...messages, asked, placeholder], sending: true, armedCommand: null }));
  return (change: (reply: ChatMessage) => Partial<ChatMessage>) =>
    setChat(({ messages }) => ({
      messages: messages.map((message) =>
        message.id === placeholder.id ? { ...message, ...change(message) } : message,
      ),
    }));
}

/** Sends a quick prompt, or else what has been typed. */
export async function send(quickPrompt?: string): Promise<void> {
  const { mode, input, context, messages, sending } = useChat.getState();
  const prompt = (quickPrompt ?? input).trim();
  if (!prompt || sending) return;

  const history = messages.slice(-historyLength).map(({ role, content }) => ({ role, content }));
  const request = { mode, prompt, terminalContext: context || null, ...describeTarget(), history };
  const changeReply = beginTurn(context ? `${prompt}\n（已附带 ${lineCount(context)} 行终端上下文）` : prompt);
  if (!quickPrompt) setChat({ input: "" });

  // What came is drawn now and then rather than at each piece, and kept whatever happens to the rest.
  let received = "";
  let redraw: ReturnType<typeof setTimeout> | undefined;
  const draw = () => {
    redraw = undefined;
    changeReply(() => ({ content: received }));
  };
  let stopped = false;
  let stopHere = () => {};
  // The panel is the user's again at once, whenever the service notices.
  const stoppedHere = new Promise<never>((_, reject) => {
    stopHere = () => reject(new Error("已停止生成"));
  });
  try {
    const streamed = backend.aiChatStream(
      request,
      (delta) => {
        if (stopped) return;
        received += delta;
        redraw ??= setTimeout(draw, redrawIntervalMs);
      },
      (stop) =>
        setChat({
          stop: () => {
            stopped = true;
            stop();
            stopHere();
          },
        }),
    );
    streamed.catch(() => {});
    const answer = await Promise.race([streamed, stoppedHere]);
    clearTimeout(redraw);
    changeReply(() => ({ content: answer.reply, answer, streaming: false }));
    // Output that was attached meanwhile belongs to the next question.
    if (useChat.getState().context === context) setChat({ context: "" });
  } catch (error) {
    clearTimeout(redraw);
    const text = String(error);
    if (!stopped) toast.error(text);
    if (text.includes("API Key")) setChat({ configOpen: true });
    if (stopped) changeReply(() => ({ content: received, streaming: false, cutShort: "已停止生成" }));
    else if (received) changeReply(() => ({ content: received, streaming: false, cutShort: `回复中断：${text}` }));
    else changeReply(() => ({ content: `请求失败：${text}`, streaming: false }));
  } finally {
    setChat({ sending: false, stop: null });
  }
}

/** Ends the reply that is coming; what has come stays. */
export function stopReply(): void {
  useChat.getState().stop?.();
}

export async function runSuggestion(suggestion: AiCommandSuggestion): Promise<void> {
  const { command } = suggestion;
  // A typed tab would have the shell complete a word, and so run something other than what was rated.
  if (!command.split("\n").every(isTypeable)) return void toast.error("命令包含制表符等控制字符，请复制后粘贴到终端");
  if (isRisky(suggestion) && useChat.getState().armedCommand !== command) {
    setChat({ armedCommand: command });
    return void toast.warning("检测到高危命令，请再次点击「确认执行」或先插入编排栏审查");
  }
  setChat({ armedCommand: null });
  if (await appStore.getState().sendCommandToActive(command, true)) toast.success("已发送到当前终端执行");
}
