"""What the account that runs this can do to each path named on standard input (separated by NUL bytes).

Prints a JSON object from each path to what worked: "read" (open a file or list a folder), "write" (open a file for
writing, changing nothing), "create" (make an entry in a folder), "replace" (remove or rename the entry, as a writable
folder above it allows), "connect" (to a socket). An empty list: it can do nothing to it. "unseen": it cannot even tell
whether the path is there. Nothing that the probe makes is left behind.
"""

import errno
import json
import os
import socket
import stat
import sys


def may_replace(path, info):
    parent = os.path.dirname(path) or "/"
    try:
        above = os.stat(parent)
    except OSError:
        return False
    if not os.access(parent, os.W_OK | os.X_OK):
        return False
    # In a sticky folder only the owner of the entry or of the folder may remove it.
    return not above.st_mode & stat.S_ISVTX or os.getuid() in (above.st_uid, info.st_uid)


def probe(path):
    try:
        info = os.lstat(path)
    except OSError as error:
        return ["unseen"] if error.errno == errno.EACCES else ["missing"]
    done = []
    if stat.S_ISDIR(info.st_mode):
        try:
            os.listdir(path)
            done.append("read")
        except OSError:
            pass
        name = os.path.join(path, f".probe-{os.getpid()}")
        try:
            os.close(os.open(name, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o600))
            os.unlink(name)
            done.append("create")
        except OSError:
            pass
    elif stat.S_ISSOCK(info.st_mode):
        with socket.socket(socket.AF_UNIX) as peer:
            try:
                peer.settimeout(2)
                peer.connect(path)
                done.append("connect")
            except OSError:
                pass
    elif not stat.S_ISLNK(info.st_mode):
        for flag, what in ((os.O_RDONLY, "read"), (os.O_WRONLY, "write")):
            try:
                os.close(os.open(path, flag | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_NOCTTY))
                done.append(what)
            except OSError:
                pass
    if may_replace(path, info):
        done.append("replace")
    return done


paths = [path for path in sys.stdin.read().split("\0") if path]
print(json.dumps({path: probe(path) for path in paths}))
