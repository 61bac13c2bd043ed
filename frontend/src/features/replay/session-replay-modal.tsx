import { Download, Film, RefreshCw } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { backend, type RecordingInfo } from "@/platform";
import { useStoreFields } from "@/store";
import { attempt, Button, Dialog, saveWithToast, useBusy } from "@/ui";
import { parseCast } from "./cast";
import { Playback } from "./playback";
import { RecordingList } from "./recording-list";
import { ReplayControls } from "./replay-controls";
import { ReplayTerminal } from "./replay-terminal";

interface Selection {
  fileName: string;
  /** Absent until it has been read. */
  text?: string;
}

/** The selected recording, which plays as soon as it has been read. */
function useSelection(playback: Playback) {
  const [selection, setSelection] = useState<Selection>();
  const latest = useRef<Selection>(undefined);
  const select = useCallback(
    (fileName: string | undefined) => {
      const wanted = fileName === undefined ? undefined : { fileName };
      latest.current = wanted;
      setSelection(wanted);
      playback.load({ frames: [] });
      if (!wanted) return;
      void attempt("加载录像失败", async () => {
        const text = await backend.readSessionRecording(wanted.fileName);
        if (latest.current !== wanted) return;
        setSelection({ ...wanted, text });
        playback.load(parseCast(text));
      });
    },
    [playback],
  );
  useEffect(() => () => select(undefined), [select]);
  return [selection, select] as const;
}

function exportRecording(fileName: string, text: string) {
  const filters = [{ name: "Asciicast v2", extensions: ["cast"] }];
  return saveWithToast(text, { fileName, filters, success: "已导出 .cast 录像", failure: "导出失败" });
}

/** Lists the recordings on disk and plays one of them. */
export function SessionReplayModal() {
  const { setReplayModalOpen } = useStoreFields("setReplayModalOpen");
  const [playback] = useState(() => new Playback());
  const [selection, select] = useSelection(playback);
  const [recordings, setRecordings] = useState<RecordingInfo[]>([]);
  const [loading, whileLoading] = useBusy();
  const reload = useCallback(
    () => whileLoading(() => attempt("读取录像列表失败", () => backend.listSessionRecordings().then(setRecordings))),
    [whileLoading],
  );
  useEffect(() => void reload(), [reload]);

  const remove = (fileName: string) =>
    attempt("删除录像失败", async () => {
      await backend.deleteSessionRecording(fileName);
      if (fileName === selection?.fileName) select(undefined);
      toast.success("已删除录像");
      await reload();
    });

  const text = selection?.text;
  return (
    <Dialog
      title="会话审计录像回放 (Asciicast v2 · 自动脱敏持久化)"
      icon={Film}
      tone="violet"
      size="xl"
      className="h-170 max-w-7xl!"
      bodyClassName="flex max-md:flex-col"
      actions={
        <Button size="compact" icon={RefreshCw} busy={loading} onClick={reload}>
          刷新列表
        </Button>
      }
      onClose={() => setReplayModalOpen(false)}
    >
      <aside className="shrink-0 overflow-y-auto max-md:max-h-40 max-md:border-b md:w-[290px] md:border-r">
        <RecordingList recordings={recordings} selectedName={selection?.fileName} onSelect={select} onDelete={remove} />
      </aside>
      <div className="flex min-h-0 min-w-0 grow flex-col">
        <ReplayTerminal playback={playback} />
        <ReplayControls playback={playback} hasSelection={selection !== undefined}>
          {selection && text !== undefined && (
            <Button size="compact" icon={Download} onClick={() => exportRecording(selection.fileName, text)}>
              导出 .cast
            </Button>
          )}
        </ReplayControls>
      </div>
    </Dialog>
  );
}
