#!/usr/bin/python3
"""A throwaway FTP server for the tests and benchmarks: one account, a home folder, 127.0.0.1 only.

Prints "LISTENING <port>" once it accepts connections; ends on SIGTERM or when its standard
input closes (the process that started it has gone).
"""
import argparse
import errno
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer


class _FillingFile:
    """A file that runs out of space after a number of bytes, like a full disk."""

    def __init__(self, file, limit):
        self._file = file
        self._left = limit

    def write(self, data):
        if len(data) > self._left:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        self._left -= len(data)
        return self._file.write(data)

    def __getattr__(self, name):
        return getattr(self._file, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--read-only", default="", help="a folder of the home the account may not write")
    parser.add_argument("--disk-full-after", type=int, default=-1)
    parser.add_argument("--link-rate", type=int, default=0, help="bytes a second taken from an upload")
    parser.add_argument("--answer-after", type=int, default=-1,
                        help="take this many bytes of an upload, answer 226 and close the data connection")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    if args.read_only:
        authorizer.override_perm(args.user, os.path.join(args.home, args.read_only), perm="elr", recursive=True)

    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    handler.auth_failed_timeout = 0.1
    if args.link_rate > 0:
        # A slow link: the server reads at this rate and keeps little unread in its buffer,
        # so that what is not taken yet waits on the sender's side, as on a real line.
        class SlowDtp(ThrottledDTPHandler):
            read_limit = args.link_rate

            def __init__(self, sock, cmd_channel):
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32 * 1024)
                super().__init__(sock, cmd_channel)

        handler.dtp_handler = SlowDtp
    if args.answer_after >= 0:
        # A server that claims a file arrived whole when it took only its first bytes.
        class EarlyAnswer(DTPHandler):
            ac_in_buffer_size = max(args.answer_after, 1)

            def handle_read(self):
                super().handle_read()
                if self.receive and not self._closed and self.tot_bytes_received >= args.answer_after:
                    self.transfer_finished = True
                    self._resp = ("226 Transfer complete.", logger.debug)
                    self.close()

            handle_read_event = handle_read

        handler.dtp_handler = EarlyAnswer
    if args.disk_full_after >= 0:
        limit = args.disk_full_after

        class FillingFS(AbstractedFS):
            def open(self, filename, mode):
                file = super().open(filename, mode)
                return _FillingFile(file, limit) if ("w" in mode or "a" in mode) else file

        handler.abstracted_fs = FillingFS

    server = FTPServer(("127.0.0.1", 0), handler)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("LISTENING %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
