import {
  ArrowUp,
  Columns2,
  Crosshair,
  FilePlus,
  FolderPlus,
  FolderTree,
  RefreshCw,
  Search,
  Upload,
} from "lucide-react";
import { useState } from "react";
import { remoteParentPath } from "@/lib/paths";
import type { RemoteSearchHit } from "@/platform";
import { appStore, type SessionRecord, selectActiveTab, supportsSftp, useAppStore } from "@/store";
import { Button, IconButton, PanelHeader } from "@/ui";
import { FilterField, HiddenFilesToggle, NameForm } from "../fields";
import { NoSession } from "../no-session";
import { AddressBar } from "./address-bar";
import { entryMenu } from "./entry-menu";
import { DownloadStrip, LocalPane } from "./local-side";
import { type NameRequest, type PanelActions, panelActions } from "./panel-actions";
import { RemoteSearch } from "./remote-search";
import { TransferQueue } from "./transfer-queue";
import { Tree } from "./tree";
import { type RemoteTree, useRemoteTree } from "./use-remote-tree";

const placeholders = { mkdir: "输入新建文件夹名...", mkfile: "输入新建文件名...", rename: "输入新名称..." };

const { openSftpTab, changeSettings } = appStore.getState();

function Header({ session }: { session: SessionRecord }) {
  const title = (
    <>
      SFTP 目录树 <span className="font-normal text-2xs text-muted">{session.label}</span>
    </>
  );
  return (
    <PanelHeader icon={FolderTree} title={title} className="flex-nowrap!">
      <Button
        size="sm"
        icon={Columns2}
        title="打开 SFTP 双栏文件传输工作区 (Alt+F)"
        onClick={() => openSftpTab(session.sessionId)}
      >
        SFTP 双栏
      </Button>
    </PanelHeader>
  );
}

interface ToolbarProps {
  tree: RemoteTree;
  actions: PanelActions;
  askName: (request: NameRequest) => void;
}

function Toolbar({ tree, actions, askName }: ToolbarProps) {
  const following = useAppStore((state) => state.settings.autoFollowCwd);
  return (
    <div className="flex items-center gap-0.5">
      <IconButton
        size="sm"
        icon={ArrowUp}
        label="返回上级目录"
        onClick={() => tree.navigate(remoteParentPath(tree.current))}
      />
      <IconButton
        size="sm"
        icon={RefreshCw}
        label="刷新目录"
        iconClassName={tree.loading.length > 0 ? "animate-spin" : undefined}
        onClick={tree.refresh}
      />
      <IconButton
        size="sm"
        icon={FolderPlus}
        label="新建远程文件夹"
        onClick={() => askName({ mode: "mkdir", path: tree.target })}
      />
      <IconButton
        size="sm"
        icon={FilePlus}
        label="新建空文件"
        onClick={() => askName({ mode: "mkfile", path: tree.target })}
      />
      <Button
        size="sm"
        variant="ghost"
        icon={Upload}
        title="快速上传本地文件到当前目录"
        onClick={() => actions.pickAndUpload(tree.target)}
      >
        上传
      </Button>
      <IconButton
        size="sm"
        icon={Crosshair}
        pressed={following}
        label={following ? "终端 cd 自动同步 SFTP 目录 (已开启)" : "开启终端目录联动 (Follow CWD)"}
        className="ml-auto"
        onClick={() => changeSettings({ autoFollowCwd: !following })}
      />
      <HiddenFilesToggle size="sm" />
    </div>
  );
}

function Browser({ session, dualMode }: { session: SessionRecord; dualMode: boolean }) {
  const tree = useRemoteTree(session);
  const actions = panelActions(session, tree);
  const [nameRequest, askName] = useState<NameRequest | null>(null);
  const [searching, setSearching] = useState(false);

  function openHit({ path, isDir }: RemoteSearchHit) {
    if (!isDir) return actions.edit(path, "打开文件失败");
    setSearching(false);
    return tree.navigate(path);
  }

  return (
    <div className="flex min-h-0 grow flex-col text-xs">
      <Header session={session} />
      <div className="shrink-0 space-y-1.5 border-b px-2 pt-1.5 pb-2">
        <Toolbar tree={tree} actions={actions} askName={askName} />
        <AddressBar session={session} tree={tree} actions={actions} />
        <div className="flex gap-1">
          <FilterField
            className="grow"
            placeholder="过滤当前目录文件名..."
            value={tree.filter}
            onChange={tree.setFilter}
          />
          <Button
            size="compact"
            icon={Search}
            pressed={searching}
            title="远程递归查找文件名 (find) 或文件内容 (grep)"
            onClick={() => setSearching(!searching)}
          >
            远程查找
          </Button>
        </div>
      </div>
      {searching && <RemoteSearch session={session} folder={tree.current} onOpen={openHit} />}
      {nameRequest && (
        <NameForm
          key={`${nameRequest.mode}:${nameRequest.path}`}
          asPlaceholder
          label={placeholders[nameRequest.mode]}
          initial={nameRequest.initial}
          onSubmit={(name) => actions.submitName(nameRequest, name)}
          onClose={() => askName(null)}
        />
      )}
      <Tree tree={tree} actions={actions} menuOf={(entry) => entryMenu(entry, session, actions, askName)} />
      {dualMode ? (
        <LocalPane actions={actions} remoteFolder={tree.current} />
      ) : (
        <DownloadStrip actions={actions} remoteFolder={tree.current} />
      )}
      <TransferQueue />
    </div>
  );
}

/** The remote files of the active tab's session. */
export function SftpSidePanel({ dualMode }: { dualMode: boolean }) {
  const session = useAppStore((state) => state.sessions[selectActiveTab(state)?.primarySessionId ?? ""]);
  if (!session || !supportsSftp(session)) return <NoSession session={session} />;
  return <Browser key={session.sessionId} session={session} dualMode={dualMode} />;
}
