# An SSH server that lets anyone in with any password and then, on the first shell, misbehaves in the way the
# first argument names, once the client has typed something. It prints its port once it listens; each shell then
# says "after" if the client is still there. A command runs as `EXEC_TRICKS` names it, whatever the first argument.
# With "jump PORT" it is a jump host that takes every forwarded connection, whatever its destination, to that port on
# this machine.
import socket
import sys
import threading
import time

import paramiko
from paramiko.common import (
    cMSG_CHANNEL_CLOSE,
    cMSG_CHANNEL_DATA,
    cMSG_CHANNEL_EOF,
    cMSG_CHANNEL_EXTENDED_DATA,
    cMSG_CHANNEL_REQUEST,
    cMSG_CHANNEL_WINDOW_ADJUST,
    cMSG_DEBUG,
    cMSG_GLOBAL_REQUEST,
    cMSG_IGNORE,
)
from paramiko.message import Message

HOSTILE_TEXT = "\x1b]0;owned\x07\x1b[2J\u202e\x00" * 50


def raw(transport, kind, *fields):
    message = Message()
    message.add_byte(kind)
    for field in fields:
        if isinstance(field, bool):
            message.add_boolean(field)
        elif isinstance(field, int):
            message.add_int(field)
        else:
            message.add_string(field)
    transport._send_user_message(message)


def open_unasked(transport, channel):
    def attempt(kind, dest=None, src=None):
        try:
            transport.open_channel(kind, dest, src, timeout=5).close()
            channel.send(f"accepted {kind}\r\n")
        except Exception:
            pass

    for kind, dest, src in [
        ("x11", None, ("127.0.0.1", 6010)),
        ("auth-agent@openssh.com", None, None),
        ("forwarded-tcpip", ("127.0.0.1", 22), ("127.0.0.1", 4000)),
        ("direct-tcpip", ("127.0.0.1", 22), ("127.0.0.1", 4000)),
        ("session", None, None),
    ]:
        attempt(kind, dest, src)


def ignore_window(transport, channel):
    # 64 MB, fifty windows and more, without waiting for one.
    chunk = b"y" * 32000
    for _ in range(2000):
        raw(transport, cMSG_CHANNEL_DATA, channel.remote_chanid, chunk)


def odd_exit(transport, channel):
    name = "SEGV\x1b]52;c;b3duZWQ=\x07" + HOSTILE_TEXT
    raw(transport, cMSG_CHANNEL_REQUEST, channel.remote_chanid, "exit-signal", False, name, True, HOSTILE_TEXT, "")
    raw(transport, cMSG_CHANNEL_EOF, channel.remote_chanid)
    raw(transport, cMSG_CHANNEL_CLOSE, channel.remote_chanid)


def run_exec(transport, channel, command):
    time.sleep(0.05)
    # An agent's command comes inside a line for /bin/sh, whose sh announces itself first; the names of the tricks
    # pass through that line as they are, and the line that stops a command given up ends at once.
    if command.startswith("/bin/sh -c "):
        channel.send(b"\x1e\x1f4242\x1e")
        command = command.rsplit(" sh '", 1)[-1].rstrip("'")
        if "kill -STOP" in command:
            command = "quick"
    channel.send(b"out\n")
    channel.send_stderr(b"err\n")
    if command == "stall":
        return
    channel.send_exit_status(3)
    if command == "status-then-stall":
        return
    raw(transport, cMSG_CHANNEL_EOF, channel.remote_chanid)
    if command == "quick":
        channel.close()
    # "never-closes": the end of file and the status, and then nothing


TRICKS = {
    "plain": lambda transport, channel: None,
    "window-overflow": lambda transport, channel: [
        raw(transport, cMSG_CHANNEL_WINDOW_ADJUST, channel.remote_chanid, 0xFFFFFFFF) for _ in range(3)
    ],
    "unknown-stream": lambda transport, channel: [
        raw(transport, cMSG_CHANNEL_EXTENDED_DATA, channel.remote_chanid, kind, b"hidden\r\n") for kind in (0, 2, 7)
    ],
    "unknown-channel": lambda transport, channel: [
        raw(transport, kind, 4242, *extra)
        for kind, *extra in [
            (cMSG_CHANNEL_DATA, b"stray"),
            (cMSG_CHANNEL_WINDOW_ADJUST, 100),
            (cMSG_CHANNEL_EOF,),
            (cMSG_CHANNEL_CLOSE,),
        ]
    ],
    "global-flood": lambda transport, channel: [
        raw(transport, cMSG_GLOBAL_REQUEST, "flood@example.com", True) for _ in range(5000)
    ],
    "chatter-flood": lambda transport, channel: [
        raw(transport, kind, *fields)
        for _ in range(3000)
        for kind, *fields in [(cMSG_DEBUG, True, HOSTILE_TEXT, ""), (cMSG_IGNORE, b"x" * 1000)]
    ],
    "unasked-channels": open_unasked,
    "ignores-window": ignore_window,
    "odd-exit-signal": odd_exit,
    "rekey-flood": lambda transport, channel: [transport.renegotiate_keys() for _ in range(30)],
    # With a small window that is never opened again: the shell stops reading, see `serve`.
    "closed-window": lambda transport, channel: None,
    # The banner goes out during login, see `Server.get_banner`.
    "banner": lambda transport, channel: None,
}


class Server(paramiko.ServerInterface):
    def __init__(self, transport):
        self.shell = threading.Event()
        self.transport = transport

    def get_banner(self):
        return (HOSTILE_TEXT * 200, "") if sys.argv[1] == "banner" else (None, None)

    def get_allowed_auths(self, username):
        return "password"

    def check_auth_password(self, username, password):
        return paramiko.AUTH_SUCCESSFUL

    def check_channel_request(self, kind, chanid):
        return paramiko.OPEN_SUCCEEDED if kind == "session" else paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED

    def check_channel_pty_request(self, *args):
        return True

    def check_channel_window_change_request(self, *args):
        return True

    def check_channel_exec_request(self, channel, command):
        threading.Thread(target=run_exec, args=(self.transport, channel, command.decode()), daemon=True).start()
        return True

    def check_channel_shell_request(self, channel):
        self.shell.set()
        return True

    def check_global_request(self, kind, message):
        return False

    def check_channel_direct_tcpip_request(self, chanid, origin, destination):
        return paramiko.OPEN_SUCCEEDED if sys.argv[1] == "jump" else paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED


def relay(channel, port):
    upstream = socket.create_connection(("127.0.0.1", port))

    def pump(read, write, done):
        try:
            while data := read(65536):
                write(data)
        except OSError:
            pass
        done()

    threading.Thread(target=pump, args=(channel.recv, upstream.sendall, lambda: upstream.shutdown(socket.SHUT_WR)),
                     daemon=True).start()
    pump(upstream.recv, channel.sendall, channel.shutdown_write)


def serve(client, host_key, trick):
    window = 32768 if sys.argv[1] == "closed-window" else paramiko.common.DEFAULT_WINDOW_SIZE
    transport = paramiko.Transport(client, default_window_size=window)
    transport.add_server_key(host_key)
    server = Server(transport)
    transport.start_server(server=server)
    if sys.argv[1] == "jump":
        while transport.is_active():
            if forwarded := transport.accept(0.2):
                threading.Thread(target=relay, args=(forwarded, int(sys.argv[2])), daemon=True).start()
        return
    channel = None
    # Commands are served as their requests come; the first channel that is not one is the shell.
    while transport.is_active() and not server.shell.is_set():
        accepted = transport.accept(0.2)
        channel = accepted or channel
    if channel is None or not server.shell.wait(20):
        return
    channel.send("before\r\n")
    channel.recv(100)
    trick(transport, channel)
    time.sleep(0.2)
    if channel.closed or not transport.is_active():
        return
    channel.send("after\r\n")
    while transport.is_active() and not channel.closed:
        time.sleep(0.1)


def main():
    trick = TRICKS.get(sys.argv[1]) if sys.argv[1] == "jump" else TRICKS[sys.argv[1]]
    host_key = paramiko.ECDSAKey.generate()
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen()
    print(listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, host_key, trick), daemon=True).start()


main()
