sh -c '
umask 077
encoded=<B64>
# The dot keeps the final line feed, which command substitution would drop.
new=$(printf "%s" "$encoded" | base64 -d 2>/dev/null && echo .) ||
  new=$(printf "%s" "$encoded" | base64 -D && echo .) || exit 1
bak=$(mktemp /tmp/.tessaron-crontab.XXXXXX 2>/dev/null || printf "%s/.tessaron-crontab.bak" "$HOME")
crontab -l > "$bak" 2>/dev/null || true
printf "%s" "${new%.}" | crontab -
'
