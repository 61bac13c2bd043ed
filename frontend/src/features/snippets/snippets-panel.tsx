import { CodeXml, Download, PanelRightClose, Plus, Search, Upload } from "lucide-react";
import { useState } from "react";
import { appStore, useStoreFields } from "@/store";
import { attempt, IconButton, PanelHeader, pickFiles, saveWithToast, TextField } from "@/ui";
import { SnippetCard } from "./snippet-card";
import { allCategories, categoriesOf, favoritesCategory, filterSnippets } from "./snippet-model";

const { importSnippetsJson, exportSnippetsJson, openSnippetModal, toggleSnippets } = appStore.getState();

async function importSnippets() {
  const [file] = await pickFiles(".json,application/json");
  if (file) await attempt("导入失败", async () => importSnippetsJson(await file.text()));
}

function exportSnippets() {
  return saveWithToast(exportSnippetsJson(), {
    fileName: `tessaron-snippets-${new Date().toISOString().slice(0, 10)}.json`,
    filters: [{ name: "JSON", extensions: ["json"] }],
    success: "已导出命令片段",
    failure: "导出失败",
  });
}

export function SnippetsPanel() {
  const { snippets, snippetsOpen } = useStoreFields("snippets", "snippetsOpen");
  const [search, setSearch] = useState("");
  const [chosenCategory, setCategory] = useState(allCategories);
  const [deletingId, setDeletingId] = useState<string | null>(null);
  if (!snippetsOpen) return null;

  const categories = [allCategories, favoritesCategory, ...categoriesOf(snippets)];
  // A category disappears with its last snippet.
  const category = categories.includes(chosenCategory) ? chosenCategory : allCategories;
  return (
    <aside aria-label="命令片段" className="flex w-68 shrink-0 flex-col border-l bg-surface">
      <PanelHeader icon={CodeXml} title="命令片段 Snippets">
        <IconButton size="sm" icon={Upload} label="导入 JSON 命令片段" onClick={importSnippets} />
        <IconButton size="sm" icon={Download} label="导出 JSON 命令片段" onClick={exportSnippets} />
        <IconButton size="sm" icon={Plus} label="新建命令片段" onClick={() => openSnippetModal()} />
        <IconButton size="sm" icon={PanelRightClose} label="收起面板" onClick={toggleSnippets} />
      </PanelHeader>
      <div className="space-y-2 border-b p-2">
        <TextField
          compact
          hideLabel
          label="搜索片段"
          icon={Search}
          placeholder="搜索片段名称或命令..."
          value={search}
          onChange={setSearch}
        />
        <div className="flex max-h-24 flex-wrap gap-1 overflow-y-auto">
          {categories.map((name) => (
            <button
              key={name}
              type="button"
              aria-pressed={name === category}
              onClick={() => setCategory(name)}
              className="h-5 truncate rounded-full px-2 text-2xs text-secondary transition-colors hover:bg-hover aria-pressed:bg-accent-soft aria-pressed:font-medium aria-pressed:text-accent"
            >
              {name === allCategories ? "全部" : name}
            </button>
          ))}
        </div>
      </div>
      <ul className="min-h-0 grow space-y-1.5 overflow-y-auto p-2">
        {filterSnippets(snippets, category, search).map((snippet) => (
          <SnippetCard
            key={snippet.id}
            snippet={snippet}
            confirmingDelete={snippet.id === deletingId}
            setConfirmingDelete={(confirming) => setDeletingId(confirming ? snippet.id : null)}
          />
        ))}
      </ul>
    </aside>
  );
}
