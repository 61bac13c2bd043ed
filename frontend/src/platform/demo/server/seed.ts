import { apiHost, authorizedKeysPath, demoPublicKey, gatewayImage, serverName } from "../identity";

/** The demo server's folders at page load, with their modes. */
export const seededFolders: Record<string, string> = {
  "/": "755",
  "/home": "755",
  "/home/ops": "750",
  "/home/ops/.ssh": "700",
  "/var": "755",
  "/var/www": "755",
  "/var/www/tessaron": "755",
  "/var/www/tessaron/releases": "755",
  "/var/www/tessaron/scripts": "755",
  "/var/log": "755",
  "/var/log/nginx": "755",
  "/etc": "755",
  "/etc/nginx": "755",
  "/etc/nginx/conf.d": "755",
  "/opt": "755",
  "/opt/monitoring": "755",
};

/** Its files. `size` is given where the content only stands in for the real bytes. */
export const seededFiles: Record<string, { mode: string; content: string; size?: number }> = {
  "/var/www/tessaron/docker-compose.yml": {
    mode: "644",
    content: `services:
  api-gateway:
    image: ${gatewayImage}
    restart: unless-stopped
    ports:
      - "8080:8080"
    environment:
      LOG_LEVEL: info
      REDIS_URL: redis://cache:6379
  cache:
    image: redis:7.4-alpine
    volumes:
      - redis_data:/data

volumes:
  redis_data:
`,
  },
  "/var/www/tessaron/.env.production": {
    mode: "600",
    content: `APP_ENV=production
PORT=8080
DATABASE_URL=postgres://ops@10.0.4.12:5432/tessaron_prod
METRICS_INTERVAL=2000ms
`,
  },
  "/var/www/tessaron/scripts/deploy.sh": {
    mode: "755",
    content: `#!/usr/bin/env bash
set -euo pipefail
echo "[deploy] pulling latest images..."
docker compose pull
docker compose up -d --remove-orphans
echo "[deploy] healthcheck OK"
`,
  },
  "/var/www/tessaron/releases/v2.4.1.tar.gz": {
    mode: "644",
    content: "<binary archive 48.2 MB>",
    size: 50_541_920,
  },
  "/etc/nginx/nginx.conf": {
    mode: "644",
    content: `user www-data;
worker_processes auto;

events {
    worker_connections 4096;
}

http {
    sendfile on;
    tcp_nopush on;
    keepalive_timeout 65;
    include /etc/nginx/conf.d/*.conf;
}
`,
  },
  "/etc/nginx/conf.d/tessaron.conf": {
    mode: "644",
    content: `upstream tessaron_backend {
    server 127.0.0.1:8080;
    keepalive 32;
}

server {
    listen 443 ssl http2;
    server_name ${apiHost};

    location / {
        proxy_pass http://tessaron_backend;
    }
}
`,
  },
  "/var/log/nginx/access.log": {
    mode: "640",
    content: `10.24.1.18 - - [01/Dec/2026:09:14:02 +0000] "GET /api/v1/health HTTP/2.0" 200 48
10.24.1.22 - - [01/Dec/2026:09:14:37 +0000] "POST /api/v1/deploy HTTP/2.0" 202 131
10.24.1.18 - - [01/Dec/2026:09:15:00 +0000] "GET /metrics HTTP/2.0" 200 8214
`,
  },
  "/var/log/syslog": {
    mode: "640",
    content: `Dec  1 09:12:41 ${serverName} systemd[1]: Started Tessaron API Gateway.
Dec  1 09:12:43 ${serverName} kernel: TCP: eth0 link up 10Gbps full-duplex
`,
  },
  "/home/ops/.bashrc": {
    mode: "644",
    content: `export PATH="$HOME/.local/bin:$PATH"
alias ll="ls -alh"
alias dc="docker compose"
`,
  },
  [authorizedKeysPath]: { mode: "600", content: `${demoPublicKey}\n` },
  "/opt/monitoring/prometheus.yml": {
    mode: "644",
    content: `global:
  scrape_interval: 15s

scrape_configs:
  - job_name: node_exporter
    static_configs:
      - targets: ["localhost:9100"]
`,
  },
};
