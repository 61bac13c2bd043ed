import { Eye, EyeOff, KeyRound } from "lucide-react";
import { useState } from "react";
import { type AuthPromptItem, type AuthPromptRequest, backend } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Button, Dialog, IconButton, levels, Note, Notice, TextField } from "@/ui";

interface AnswerFieldProps {
  item: AuthPromptItem;
  position: number;
  value: string;
  onChange: (value: string) => void;
}

function AnswerField({ item: { prompt, echo }, position, value, onChange }: AnswerFieldProps) {
  const [revealed, setRevealed] = useState(false);
  return (
    <TextField
      mono
      data-autofocus
      label={prompt.trim() || `Verification #${position}`}
      type={echo || revealed ? "text" : "password"}
      autoComplete="one-time-code"
      placeholder={echo ? "请输入服务端提示内容" : "请输入验证码或动态口令"}
      value={value}
      onChange={onChange}
      trailing={
        !echo && (
          <IconButton
            icon={revealed ? EyeOff : Eye}
            size="lg"
            label={revealed ? "隐藏" : "显示"}
            tabIndex={-1}
            onClick={() => setRevealed(!revealed)}
          />
        )
      }
    />
  );
}

function AuthPromptDialog({ request, waiting }: { request: AuthPromptRequest; waiting: number }) {
  const { promptId, host, port, username, name, instructions, prompts } = request;
  const { shiftAuthPrompt } = useStoreFields("shiftAuthPrompt");
  const [answers, setAnswers] = useState(() => prompts.map(() => ""));

  function respond(responses: string[] | null) {
    shiftAuthPrompt(promptId);
    void attempt("提交验证失败", () => backend.resolveAuthPrompt(promptId, responses));
  }

  return (
    <Dialog
      title={name.trim() || "二次验证 / 交互式认证 (2FA / OTP)"}
      subtitle={<code>{`${username}@${host}:${port}${waiting > 1 ? ` · 待处理 ${waiting}` : ""}`}</code>}
      icon={KeyRound}
      size="xs"
      level={levels.login}
      closeLabel="取消认证"
      onClose={() => respond(null)}
      onSubmit={() => respond(answers)}
      footer={
        <>
          <Button onClick={() => respond(null)}>取消连接</Button>
          <Button type="submit" variant="primary">
            提交验证
          </Button>
        </>
      }
    >
      {instructions.trim() && <Notice className="select-text whitespace-pre-wrap">{instructions.trim()}</Notice>}
      {prompts.map((item, index) => (
        <AnswerField
          // biome-ignore lint/suspicious/noArrayIndexKey: the prompts of a request never change, and may repeat
          key={index}
          item={item}
          position={index + 1}
          value={answers[index]}
          onChange={(text) => setAnswers(answers.with(index, text))}
        />
      ))}
      <Note>
        {
          "提示：支持堡垒机（JumpServer）、Google Authenticator、Duo 等多轮交互式认证。若常用 6 位 TOTP，可在主机配置中保存加密 TOTP 密钥实现自动填充。"
        }
      </Note>
    </Dialog>
  );
}

/** Asks the questions of a keyboard-interactive login that the back end could not answer itself. */
export function AuthPromptModal() {
  const { authPrompt, authPromptQueue } = useStoreFields("authPrompt", "authPromptQueue");
  return (
    authPrompt && <AuthPromptDialog key={authPrompt.promptId} request={authPrompt} waiting={authPromptQueue.length} />
  );
}
