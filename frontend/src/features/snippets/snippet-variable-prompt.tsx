import { Braces, Play } from "lucide-react";
import { useState } from "react";
import { revealHidden } from "@/lib/hidden-characters";
import { expandTemplate, extractTemplateVariables } from "@/lib/template";
import { appStore, type SendScope, useAppStore } from "@/store";
import { Button, CodeBlock, Dialog, TextField, useBusy, VisibleText } from "@/ui";
import { reportSending } from "./run-snippet";

const scopeTexts: Record<SendScope, { submit: string; suffix: string }> = {
  pane: { submit: "发送执行", suffix: "" },
  tab: { submit: "本页广播执行", suffix: " (当前标签分屏)" },
  all: { submit: "全部会话执行", suffix: " (全部会话)" },
};

export function SnippetVariablePrompt() {
  const request = useAppStore((state) => state.snippetVarPrompt);
  const [typed, setTyped] = useState<Record<string, string>>({});
  const [sending, whileSending] = useBusy();
  if (!request) return null;

  const { snippet, scope } = request;
  const { sendCommandToScope, setSnippetVarPrompt } = appStore.getState();
  const variables = extractTemplateVariables(snippet.command);
  const values = { ...Object.fromEntries(variables.map(({ key, defaultValue }) => [key, defaultValue])), ...typed };
  const command = expandTemplate(snippet.command, values);
  const close = () => setSnippetVarPrompt(null);

  async function send() {
    const success = `已执行「${snippet.title}」${scopeTexts[scope].suffix}`;
    if (await reportSending(sendCommandToScope(command, scope, snippet.autoEnter), success)) close();
  }

  return (
    <Dialog
      title={`填写命令参数 · ${revealHidden(snippet.title)}`}
      icon={Braces}
      size="sm"
      onClose={close}
      onSubmit={() => whileSending(send)}
      footer={
        <>
          <Button onClick={close}>取消</Button>
          <Button type="submit" variant="primary" icon={Play} busy={sending}>
            {scopeTexts[scope].submit}
          </Button>
        </>
      }
    >
      {variables.map(({ key }) => (
        <TextField
          key={key}
          mono
          data-autofocus
          label={key}
          className="font-mono-code"
          value={values[key]}
          onFocus={({ target }) => target.select()}
          onChange={(value) => setTyped({ ...typed, [key]: value })}
        />
      ))}
      <CodeBlock>
        <VisibleText text={command} />
      </CodeBlock>
    </Dialog>
  );
}
