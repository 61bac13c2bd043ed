export const defaultRemoteFileName = "tessaron-vault-e2ee.json";

export const syncPresets = [
  {
    value: "jianguoyun",
    label: "坚果云 WebDAV (国内推荐)",
    address: "https://dav.jianguoyun.com/dav/Tessaron",
    hint: "请使用坚果云「安全选项 → 第三方应用管理」生成的应用密码",
  },
  {
    value: "nextcloud",
    label: "Nextcloud / ownCloud WebDAV",
    address: "https://cloud.example.com/remote.php/dav/files/USERNAME/Tessaron",
    hint: "在 Nextcloud 个人安全设置创建专用应用密码",
  },
  {
    value: "synology",
    label: "群晖 NAS / Alist WebDAV",
    address: "https://nas.example.com:5006/Tessaron",
    hint: "支持群晖 WebDAV Server、Alist 或任意标准 WebDAV 服务端",
  },
  {
    value: "custom_http",
    label: "自定义 WebDAV / HTTP(S) 端点",
    address: "",
    hint: "支持 Basic Auth（填写用户名+密码）或 Bearer Token（留空用户名，密码填 Token）",
  },
];

export const findSyncPreset = (provider: string) => syncPresets.find(({ value }) => value === provider);
