import type { HostView, KnownHostRecord, Snippet } from "../../records";
import { demoCreatedAt, demoFingerprint, serverFullName, serverUser, switchAddress } from "../identity";

/** The fields of a host that the browser does not keep, at their neutral values. */
export const unkeptHostFields = {
  hasTotpSecret: false,
  hasProxyCredentials: false,
  encoding: null,
  legacyCompat: false,
  forwardAgent: false,
  serialBaud: null,
  serialDataBits: null,
  serialParity: null,
  serialStopBits: null,
  serialFlowControl: null,
  loginTriggers: [],
};

const demoHost = {
  group: "Demo Cluster",
  hasPassword: false,
  hasPrivateKeyPem: false,
  hasPassphrase: false,
  jumpHostId: null,
  keepaliveSec: 15,
  createdAt: demoCreatedAt,
  lastConnectedAt: null,
  proxyUrl: null,
  startupCommand: null,
  termType: "xterm-256color",
  autoTunnels: [],
  ...unkeptHostFields,
};

/** Connecting either of these opens a demo session; the store knows them by their ids. */
export const demoHosts: HostView[] = [
  {
    id: "demo-host-template",
    name: "Demo Prod 01 (沙盒演示)",
    host: serverFullName,
    port: 22,
    username: serverUser,
    authType: "private_key",
    privateKeyPath: "~/.ssh/id_ed25519",
    colorTag: "#10B981",
    tags: ["demo", "ubuntu"],
    notes: "内置交互式模拟服务器，无需真实凭证即可验收全部终端、SFTP与监控能力",
    protocol: "ssh",
    ...demoHost,
  },
  {
    id: "demo-telnet-template",
    name: "Core Switch 01 (Telnet 演示)",
    host: switchAddress,
    port: 23,
    username: "admin",
    authType: "password",
    privateKeyPath: null,
    colorTag: "#F59E0B",
    tags: ["demo", "telnet"],
    notes: "演示原生 Telnet 客户端与设备交互体验",
    protocol: "telnet",
    ...demoHost,
  },
];

export const demoSnippets: Snippet[] = [
  {
    id: "snp-sys-top",
    title: "系统资源全景 (CPU/内存/IO)",
    category: "System",
    command: "uptime && free -h && df -h",
    description: "一屏查看负载、内存和真实磁盘挂载使用率",
    tags: ["ops", "health"],
    favorite: true,
  },
  {
    id: "snp-net-ports",
    title: "监听端口与进程排查",
    category: "Network",
    command: "ss -tulnp",
    description: "快速排查端口占用和监听状态",
    tags: ["network", "ports"],
    favorite: true,
  },
  {
    id: "snp-docker-ps",
    title: "Docker 容器状态与资源",
    category: "Docker",
    command: "docker ps",
    description: "查看运行中容器状态",
    tags: ["docker"],
    favorite: true,
  },
  {
    id: "snp-k8s-pods",
    title: "K8s Pod 状态检查",
    category: "Kubernetes",
    command: "kubectl get pods",
    description: "列出集群 Pod 状态",
    tags: ["k8s"],
    favorite: false,
  },
  {
    id: "snp-cat-compose",
    title: "查看 Compose 部署编排",
    category: "Deploy",
    command: "cat {{file:/var/www/tessaron/docker-compose.yml}}",
    description: "带参数查看服务配置文件",
    tags: ["deploy"],
    favorite: false,
  },
].map((snippet) => ({ ...snippet, autoEnter: true, shortcut: null }));

export const demoKnownHosts: KnownHostRecord[] = [
  { host: serverFullName, port: 22, algorithm: "ssh-ed25519", fingerprint: demoFingerprint, trustedAt: demoCreatedAt },
];
