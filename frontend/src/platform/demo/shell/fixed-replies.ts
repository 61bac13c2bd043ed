import { apiHost, gatewayImage, serverFullName, serverName, serverUser } from "../identity";
import { boldCyan, lines } from "./ansi";
import { clearMarker } from "./console";

/**
 * Commands whose reply does not depend on their arguments. Words such as OK, WARN and ERROR are
 * there for the default highlight rules to colour.
 */
export const fixedReplies = new Map(
  Object.entries({
    clear: clearMarker,
    help: lines(
      boldCyan("可用模拟命令:"),
      "  ls / ll [dir]      查看目录内容 (与左侧 SFTP 树实时同步)",
      "  cd <dir>           切换工作目录",
      "  pwd / cat <file>   查看目录或文件内容",
      "  mkdir / touch      创建目录或文件",
      "  docker ps          查看运行中的容器",
      "  kubectl get pods   查看 K8s 集群 Pod",
      "  free -h / df -h    查看内存与磁盘",
      "  ss -tulnp          查看监听端口",
      "  du -sh /*          排查大文件与目录占用",
      "  systemctl          查看系统服务状态",
      "  uptime / uname -a  系统运行状态与内核",
    ),
    whoami: serverUser,
    hostname: serverFullName,
    uname: `Linux ${serverName} 6.8.0-45-generic #45-Ubuntu SMP PREEMPT_DYNAMIC x86_64 GNU/Linux`,
    uptime: " 00:05:18 up 19 days,  7:42,  2 users,  load average: 1.18, 0.96, 0.84",
    unzip: "Archive extracted -> SUCCESS",
    du: lines(
      "18.4G   /var/lib/docker/overlay2",
      "4.2G    /var/log/nginx/access.log",
      "1.9G    /var/www/tessaron/releases/v2.4.1.tar.gz",
      "860M    /opt/monitoring/prometheus",
    ),
    curl: lines(
      "DNS 1.1.1.1 -> OK (12ms)",
      `HTTP/2 200 OK · https://${apiHost}/health (healthy)`,
      "WARN upstream 10.0.4.18:8080 returned HTTP 502 on /legacy-probe",
    ),
    systemctl: lines(
      "  UNIT                      LOAD   ACTIVE SUB     DESCRIPTION",
      "  tessaron-gateway.service  loaded active running Tessaron API Gateway (OK)",
      "  nginx.service             loaded active running A high performance web server (OK)",
      "  postgresql.service        loaded active running PostgreSQL RDBMS (OK)",
      "  redis-server.service      loaded active running Redis In-Memory Store (OK)",
      "  legacy-sync.service       loaded failed failed  Legacy Sync Daemon (ERROR)",
    ),
    free: lines(
      "               total        used        free      shared  buff/cache   available",
      "Mem:            15Gi       7.4Gi       2.1Gi       248Mi       6.1Gi       7.9Gi",
      "Swap:          2.0Gi       128Mi       1.9Gi",
    ),
    df: lines(
      "Filesystem      Size  Used Avail Use% Mounted on",
      "/dev/nvme0n1p1  150G   58G   85G  41% /",
      "/dev/nvme1n1    500G  214G  261G  45% /var/lib/docker",
    ),
    docker: lines(
      "CONTAINER ID   IMAGE                           STATUS          PORTS                    NAMES",
      `7b91e2a410f1   ${gatewayImage.padEnd(32)}Up 12 days      0.0.0.0:8080->8080/tcp   tessaron-gateway (healthy)`,
      "3c84d912f7e0   redis:7.4-alpine                Up 19 days      6379/tcp                 tessaron-cache (OK)",
      "9a02f1c8d3b4   prom/prometheus:v2.54.1         Up 19 days      9090/tcp                 prometheus (READY)",
    ),
    kubectl: lines(
      "NAMESPACE     NAME                                  READY   STATUS    RESTARTS   AGE",
      "production    api-gateway-7d9c8b6f5-k9x2p           1/1     Running   0          6d",
      "production    worker-queue-68b7d4c9f-m4j7n          1/1     Running   0          6d",
      "monitoring    grafana-54c9b8d7f6-p2v8q              1/1     Running   0          19d",
    ),
    ss: lines(
      "Netid  State   Recv-Q  Send-Q  Local Address:Port   Peer Address:Port  Process",
      'tcp    LISTEN  0       128     0.0.0.0:22           0.0.0.0:*          users:(("sshd",pid=891,fd=3))',
      'tcp    LISTEN  0       4096    0.0.0.0:80           0.0.0.0:*          users:(("nginx",pid=1142,fd=5))',
      'tcp    LISTEN  0       4096    0.0.0.0:443          0.0.0.0:*          users:(("nginx",pid=1142,fd=6))',
      'tcp    LISTEN  0       128     127.0.0.1:5432       0.0.0.0:*          users:(("postgres",pid=1688,fd=7))',
      'tcp    LISTEN  0       511     127.0.0.1:6379       0.0.0.0:*          users:(("redis-server",pid=902,fd=6))',
      'tcp    LISTEN  0       4096    0.0.0.0:8080         0.0.0.0:*          users:(("api-gateway",pid=2410,fd=9))',
    ),
    ps: lines(
      "USER         PID %CPU %MEM    VSZ   RSS TTY      STAT START   TIME COMMAND",
      "root        1142  4.2  1.8 182400 32100 ?        Ss   Nov12  14:22 nginx: worker process",
      "ops         2410 18.4  6.5 942100 108400 ?       Ssl  Nov19  42:10 /opt/tessaron/gateway",
      "postgres    1688  7.1  8.9 512000 148200 ?       Ss   Nov12  19:05 postgres: writer process",
    ),
  }),
);
