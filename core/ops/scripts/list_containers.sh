sh -c '
if ! command -v docker >/dev/null 2>&1; then
  echo "__NO_DOCKER__"
  exit 0
fi
echo "===DOCKER_PS==="
docker ps -a --format "{{.ID}}	{{.Names}}	{{.Image}}	{{.Status}}	{{.State}}	{{.Ports}}" 2>/dev/null
echo "===DOCKER_STATS==="
docker stats --no-stream --format "{{.ID}}	{{.CPUPerc}}	{{.MemUsage}}" 2>/dev/null || true
'
