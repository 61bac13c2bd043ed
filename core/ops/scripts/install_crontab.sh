umask 077
bak="$HOME/.tessaron-crontab.bak"
# A copy left from before keeps its modes when written over, and may be open to others: it is made anew.
rm -f "$bak"
crontab -l > "$bak" 2>/dev/null || rm -f "$bak"
crontab -
