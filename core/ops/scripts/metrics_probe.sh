sh -c '
OS_TYPE=$(uname -s)
echo "===META==="
hostname 2>/dev/null || uname -n
uname -r
uname -m
if [ -f /etc/os-release ]; then
  . /etc/os-release 2>/dev/null
  echo "${PRETTY_NAME:-$NAME}"
elif [ "$OS_TYPE" = "Darwin" ]; then
  echo "macOS $(sw_vers -productVersion 2>/dev/null || uname -r)"
else
  uname -s
fi
if [ "$OS_TYPE" = "Linux" ]; then
  echo "===UPTIME==="
  cat /proc/uptime 2>/dev/null
  echo "===LOAD==="
  cat /proc/loadavg 2>/dev/null
  echo "===CPU_MODEL==="
  grep -m1 "model name" /proc/cpuinfo 2>/dev/null | cut -d: -f2-
  echo "===CPU_S1==="
  grep "^cpu" /proc/stat 2>/dev/null
  sleep 0.25
  echo "===CPU_S2==="
  grep "^cpu" /proc/stat 2>/dev/null
  echo "===MEM==="
  cat /proc/meminfo 2>/dev/null
  echo "===NET==="
  cat /proc/net/dev 2>/dev/null
  echo "===TCP==="
  awk "NR>1 && \$4==\"01\"{c++} END{print c+0}" /proc/net/tcp 2>/dev/null
  echo "===DISK==="
  df -P -k 2>/dev/null
  echo "===PS==="
  (ps -eo pid=,user=,%cpu=,%mem=,comm= --sort=-%cpu 2>/dev/null || ps -eo pid=,user=,%cpu=,%mem=,comm= 2>/dev/null || ps -o pid,user,comm 2>/dev/null) | head -n 15
  echo "===PORTS==="
  (ss -tulnpH 2>/dev/null || netstat -tulnp 2>/dev/null) | head -n 30
elif [ "$OS_TYPE" = "Darwin" ]; then
  echo "===UPTIME==="
  BOOT=$(sysctl -n kern.boottime 2>/dev/null | sed -n "s/.* sec = \([0-9]*\).*/\1/p")
  NOW=$(date +%s 2>/dev/null || echo 0)
  if [ -n "$BOOT" ] && [ "$NOW" -gt "$BOOT" ]; then echo "$((NOW - BOOT))"; else echo "0"; fi
  echo "===LOAD==="
  sysctl -n vm.loadavg 2>/dev/null | tr -d "{}"
  echo "===CPU_MODEL==="
  sysctl -n machdep.cpu.brand_string 2>/dev/null || echo "Apple Silicon"
  echo "===DARWIN_CPU==="
  top -l 1 -n 0 2>/dev/null | grep -m1 "CPU usage" || true
  sysctl -n hw.ncpu 2>/dev/null || echo "1"
  echo "===DARWIN_MEM==="
  echo "MEMSIZE:$(sysctl -n hw.memsize 2>/dev/null || echo 0)"
  vm_stat 2>/dev/null || true
  echo "SWAP:$(sysctl -n vm.swapusage 2>/dev/null || true)"
  echo "===NET_BSD==="
  netstat -ibn 2>/dev/null || true
  echo "===TCP==="
  netstat -an -p tcp 2>/dev/null | awk "\$6==\"ESTABLISHED\"{c++} END{print c+0}"
  echo "===DISK==="
  df -P -k 2>/dev/null
  echo "===PS==="
  ps -axo pid=,user=,%cpu=,%mem=,comm= -r 2>/dev/null | head -n 15
  echo "===PORTS==="
  lsof -nP -iTCP -sTCP:LISTEN 2>/dev/null | tail -n +2 | head -n 30
else
  echo "===UPTIME==="
  BOOT=$(sysctl -n kern.boottime 2>/dev/null | sed -n "s/.* sec = \([0-9]*\).*/\1/p")
  NOW=$(date +%s 2>/dev/null || echo 0)
  if [ -n "$BOOT" ] && [ "$NOW" -gt "$BOOT" ]; then echo "$((NOW - BOOT))"; else echo "0"; fi
  echo "===LOAD==="
  sysctl -n vm.loadavg 2>/dev/null | tr -d "{}"
  echo "===CPU_MODEL==="
  sysctl -n hw.model 2>/dev/null || echo "BSD CPU"
  echo "===BSD_CPU_S1==="
  sysctl -n kern.cp_time 2>/dev/null || true
  sleep 0.25
  echo "===BSD_CPU_S2==="
  sysctl -n kern.cp_time 2>/dev/null || true
  echo "===BSD_MEM==="
  echo "PHYSMEM:$(sysctl -n hw.physmem 2>/dev/null || echo 0)"
  echo "PAGESIZE:$(sysctl -n hw.pagesize 2>/dev/null || echo 4096)"
  echo "FREE:$(sysctl -n vm.stats.vm.v_free_count 2>/dev/null || echo 0)"
  echo "INACTIVE:$(sysctl -n vm.stats.vm.v_inactive_count 2>/dev/null || echo 0)"
  echo "CACHE:$(sysctl -n vm.stats.vm.v_cache_count 2>/dev/null || echo 0)"
  echo "===NET_BSD==="
  netstat -ibn 2>/dev/null || true
  echo "===TCP==="
  netstat -an -p tcp 2>/dev/null | awk "\$6==\"ESTABLISHED\"{c++} END{print c+0}"
  echo "===DISK==="
  df -P -k 2>/dev/null
  echo "===PS==="
  ps -axo pid=,user=,%cpu=,%mem=,comm= 2>/dev/null | head -n 15
  echo "===PORTS==="
  netstat -tulnp 2>/dev/null | head -n 30
fi
'
