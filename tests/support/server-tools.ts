import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { SshServer } from "./ssh-server";

const RECORD_CALL = `echo "$(basename "$0")$(printf ' [%s]' "$@")" >> "$HOME/calls"`;

const DOCKER = `
case $1 in
  ps) printf 'a1b2\\t/web\\tnginx:1.27\\tUp 3 hours\\tRunning\\t0.0.0.0:80->80/tcp\\nc3d4\\tdb\\tpostgres:16\\tExited (0) 2 days ago\\texited\\t\\n' ;;
  stats) printf 'a1b2\\t1.25%%\\t20MiB / 2GiB\\n' ;;
  *) ${RECORD_CALL}; [ "$2" != gone ] || { echo "No such container: gone" >&2; exit 1; }; echo "$2" ;;
esac`;

const SYSTEMCTL = `
if [ "$1" = list-units ]; then
  echo 'nginx.service loaded active running A fast   web server'
  echo '● backup.service loaded failed failed Nightly backup'
  echo 'ssh.socket loaded active listening Not a service'
  exit
fi
${RECORD_CALL}
[ -n "$AS_ROOT" ] && [ "$2" != gone ] || { echo "Access denied" >&2; exit 1; }`;

const CRONTAB = `
if [ "$1" = - ]; then cat > "$HOME/crontab"
elif [ -f "$HOME/crontab" ]; then cat "$HOME/crontab"
else echo "no crontab for tester" >&2; exit 1
fi`;

/** Puts stand-ins for docker, systemctl, sudo and crontab on the server's PATH, so that the machine's stay untouched. */
export function installServerTools({ account, home }: SshServer) {
  account.standIn("docker", DOCKER);
  account.standIn("systemctl", SYSTEMCTL);
  account.standIn("journalctl", RECORD_CALL);
  account.standIn("sudo", `${RECORD_CALL}; shift; AS_ROOT=1 exec "$@"`);
  account.standIn("crontab", CRONTAB);
  const read = (name: string) => (existsSync(join(home, name)) ? readFileSync(join(home, name), "utf8") : "");
  return {
    /** The calls that change something or follow a log, as "docker [stop] [web]". */
    calls: () => read("calls").split("\n").slice(0, -1),
    crontab: () => read("crontab"),
    crontabBackup: () => read(".tessaron-crontab.bak"),
    setCrontab: (text: string | Buffer) => writeFileSync(join(home, "crontab"), text),
  };
}
