sh -c '
if ! command -v docker >/dev/null 2>&1; then
  echo "__NO_DOCKER__"
  exit 0
fi
containers=$(docker ps -a --format "{{.ID}}	{{.Names}}	{{.Image}}	{{.Status}}	{{.State}}	{{.Ports}}") || exit
echo "===DOCKER_PS==="
printf "%s\n" "$containers"
echo "===DOCKER_STATS==="
docker stats --no-stream --format "{{.ID}}	{{.CPUPerc}}	{{.MemUsage}}" 2>/dev/null || true
'
