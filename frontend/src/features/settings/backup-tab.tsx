import { Download, FileDown } from "lucide-react";
import { useState } from "react";
import { useStoreFields } from "@/store";
import { Button, Note, Section, SelectField } from "@/ui";
import { exportXshFile } from "../hosts/host-files";
import { BundleSection } from "./bundle-section";
import { SshConfigSection } from "./ssh-config-section";

const fileStem = (hostName: string) => (hostName || "tessaron-session").replace(/[^\w.\u4e00-\u9fa5-]+/g, "_");

function XshSection() {
  const { hosts } = useStoreFields("hosts");
  const [chosenId, setChosenId] = useState("");
  const chosen = hosts.find(({ id }) => id === chosenId) ?? hosts.at(0);
  const options = hosts.map(({ id, name, username, host, port }) => ({
    value: id,
    label: `${name} (${username}@${host}:${port})`,
  }));
  return (
    <Section icon={FileDown} title="会话文件 (.xsh) 导出">
      <div className="flex gap-2">
        <SelectField
          hideLabel
          label="要导出的主机"
          options={chosen ? options : [{ value: "", label: "暂无已保存主机" }]}
          value={chosen?.id ?? ""}
          onChange={setChosenId}
          className="grow"
        />
        <Button
          icon={Download}
          disabled={!chosen}
          onClick={() => chosen && exportXshFile(chosen.id, fileStem(chosen.name), "已导出 .xsh 会话")}
        >
          导出 .xsh 文件
        </Button>
      </div>
      <Note>
        {
          "兼容常见 .xsh (INI) 会话格式；为防止明文泄露，.xsh 导出仅包含主机地址、端口、用户名、公钥路径与 KeepAlive 参数，不包含明文密码。"
        }
      </Note>
    </Section>
  );
}

export function BackupTab() {
  return (
    <>
      <SshConfigSection />
      <XshSection />
      <BundleSection />
    </>
  );
}
