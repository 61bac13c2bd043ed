import type { DemoCommands } from "../../demo-seam";
import type { CrontabJob, DockerContainer, SystemdUnit } from "../../records";

const containers: DockerContainer[] = [
  {
    id: "7f4a21c8e901",
    name: "tessaron-gateway",
    image: "nginx:1.27-alpine",
    status: "Up 14 days (healthy)",
    state: "running",
    ports: "0.0.0.0:80->80/tcp, 0.0.0.0:443->443/tcp",
    cpuPercent: "0.84%",
    memUsage: "38.2MiB / 16GiB",
  },
  {
    id: "3b9e01aa4420",
    name: "redis-cache",
    image: "redis:7.4-alpine",
    status: "Up 14 days",
    state: "running",
    ports: "127.0.0.1:6379->6379/tcp",
    cpuPercent: "0.42%",
    memUsage: "112MiB / 16GiB",
  },
  {
    id: "a1c922fe8011",
    name: "worker-cron",
    image: "python:3.12-slim",
    status: "Exited (0) 2 hours ago",
    state: "exited",
    ports: "",
    cpuPercent: "-",
    memUsage: "-",
  },
];

const running = { loadState: "loaded", activeState: "active", subState: "running" };
const failed = { loadState: "loaded", activeState: "failed", subState: "failed" };

const services: SystemdUnit[] = [
  { unit: "nginx.service", ...running, description: "A high performance web server and a reverse proxy server" },
  { unit: "docker.service", ...running, description: "Docker Application Container Engine" },
  { unit: "sshd.service", ...running, description: "OpenBSD Secure Shell server" },
  { unit: "backup-sync.service", ...failed, description: "Nightly Offsite Backup Job" },
];

const crontab: CrontabJob[] = [
  {
    id: "demo-cron-0",
    schedule: "0 3 * * *",
    command: "/opt/scripts/mysql-backup.sh >> /var/log/backup.log 2>&1",
    comment: "每日凌晨 03:00 数据库全量备份",
    enabled: true,
  },
  {
    id: "demo-cron-1",
    schedule: "*/5 * * * *",
    command: "/usr/local/bin/health-check.sh",
    comment: "每 5 分钟服务健康探活",
    enabled: true,
  },
  {
    id: "demo-cron-2",
    schedule: "0 4 * * 0",
    command: "docker image prune -af",
    comment: "每周日清理悬空容器镜像（已暂停）",
    enabled: false,
  },
];

/** What the server-operations screens show for a session without a real server. Nothing changes. */
export const operationCommands: DemoCommands = {
  list_docker_containers: () => structuredClone(containers),
  docker_container_action: ({ containerId, action }) => `[demo] docker ${action} ${containerId} OK`,
  list_systemd_services: () => structuredClone(services),
  systemd_service_action: ({ unit, action }) => `[demo] systemctl ${action} ${unit} OK`,
  list_crontab_jobs: () => structuredClone(crontab),

  sftp_search_remote({ baseDir, query, searchContent }) {
    const hit = (name: string, lineNumber: number, preview: string) => ({
      path: `${baseDir.replace(/\/$/, "")}/${name}`,
      ...(searchContent ? { lineNumber, preview } : { lineNumber: null, preview: "" }),
      isDir: false,
    });
    const wanted = query.trim().toLowerCase();
    return [
      hit("nginx.conf", 18, `proxy_pass http://127.0.0.1:8080; # matches ${query}`),
      hit("docker-compose.yml", 12, "image: nginx:1.27-alpine"),
    ].filter(({ path, preview }) => [path, preview].some((text) => text.toLowerCase().includes(wanted)));
  },
};
