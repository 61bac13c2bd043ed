sh -c '
if ! command -v systemctl >/dev/null 2>&1; then
  echo "__NO_SYSTEMCTL__"
  exit 0
fi
units=$(systemctl list-units --type=service --all --no-pager --no-legend --plain "$@") || exit
printf "%s\n" "$units" | head -n 120
'
