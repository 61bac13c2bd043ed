umask 077
bak="$HOME/.tessaron-crontab.bak"
crontab -l > "$bak" 2>/dev/null || rm -f "$bak"
crontab -
