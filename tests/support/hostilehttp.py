#!/usr/bin/python3
"""A web server on 127.0.0.1 that answers as a hostile or broken peer would, by the request's path.

  /announced-2gb     a 2 GB body with its Content-Length
  /unannounced-2gb   a 2 GB body without a length, ended by closing the connection
  /endless-chunked   chunks that never end
  /gzip-bomb         255 KB of gzip that inflates to 256 MB, with its Content-Length
  /gzip-endless      gzip of zeros without end: each KB inflates to about a MB
  /deflate-nothing   compressed blocks without end that inflate to nothing
  /trickle           the head of a reply, then one byte of its body a second
  /late?ms=N         a reply "<resultset>1</resultset>" after N milliseconds

Prints "LISTENING <port>" once it accepts connections, and "CLOSED <target> <seconds>" when the
client has closed a connection that was still being answered or had been answered, with the
request's path and query and the seconds since it came. Ends when its standard input closes (the process that started it has gone).
"""
import os
import select
import socket
import socketserver
import sys
import threading
import time
import urllib.parse
import zlib

REPLY = b"<resultset>1</resultset>"
BLOCK = 64 * 1024
TWO_GB = 2 * 1024 * 1024 * 1024

_bomb = None
_bomb_lock = threading.Lock()


def gzip_bomb():
    """255 KB of gzip holding 256 MB of zeros, made once."""
    global _bomb
    with _bomb_lock:
        if _bomb is None:
            packer = zlib.compressobj(9, zlib.DEFLATED, 31)
            zeros = bytes(1024 * 1024)
            _bomb = b"".join(packer.compress(zeros) for _ in range(256)) + packer.flush()
        return _bomb


def head(status, fields):
    lines = ["HTTP/1.1 " + status] + ["%s: %s" % field for field in fields] + ["", ""]
    return "\r\n".join(lines).encode("ascii")


def endless_gzip():
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(BLOCK)
    while True:
        out = packer.compress(zeros) + packer.flush(zlib.Z_SYNC_FLUSH)
        if out:
            yield out


def empty_blocks():
    # A zlib header, then empty stored blocks (not final): each is five bytes and inflates to nothing.
    yield b"\x78\x9c"
    block = b"\x00\x00\x00\xff\xff" * (BLOCK // 5)
    while True:
        yield block


def chunked(pieces):
    for piece in pieces:
        yield b"%x\r\n" % len(piece) + piece + b"\r\n"


def repeat(block, total=None):
    sent = 0
    while total is None or sent < total:
        piece = block if total is None else block[: total - sent]
        sent += len(piece)
        yield piece


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        request = b""
        while b"\r\n\r\n" not in request:
            got = self.request.recv(4096)
            if not got:
                return
            request += got
        self.started = time.monotonic()
        self.target = request.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin-1")
        target = self.target
        self.path = urllib.parse.urlsplit(target).path
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query)
        page = REPLY + b" " * (BLOCK - len(REPLY))
        try:
            if self.path == "/announced-2gb":
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Content-Length", TWO_GB)]))
                self.send_all(repeat(page, TWO_GB))
            elif self.path == "/unannounced-2gb":
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Connection", "close")]))
                self.send_all(repeat(page, TWO_GB))
            elif self.path == "/endless-chunked":
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Transfer-Encoding", "chunked")]))
                self.send_all(chunked(repeat(page)))
            elif self.path == "/gzip-bomb":
                bomb = gzip_bomb()
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Content-Encoding", "gzip"),
                                          ("Content-Length", len(bomb))]))
                self.send(bomb)
                self.wait_for_close()
            elif self.path == "/gzip-endless":
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Content-Encoding", "gzip"),
                                          ("Connection", "close")]))
                self.send_all(endless_gzip())
            elif self.path == "/deflate-nothing":
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Content-Encoding", "deflate"),
                                          ("Transfer-Encoding", "chunked")]))
                self.send_all(chunked(empty_blocks()))
            elif self.path == "/trickle":
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Content-Length", 100000)]))
                while not self.client_closed_within(1):
                    self.send(b" ")
                self.closed()
            elif self.path == "/late":
                if self.client_closed_within(int(query.get("ms", ["0"])[0]) / 1000):
                    self.closed()
                    return
                self.send(head("200 OK", [("Content-Type", "text/html"), ("Content-Length", len(REPLY)),
                                          ("Connection", "close")]) + REPLY)
                self.wait_for_close()
            else:
                self.send(head("404 Not Found", [("Content-Length", 0)]))
        except OSError:
            self.closed()

    def client_closed_within(self, seconds):
        readable, _, _ = select.select([self.request], [], [], seconds)
        return bool(readable) and not self.request.recv(4096)

    def send(self, data):
        self.request.sendall(data)

    def send_all(self, pieces):
        for piece in pieces:
            self.request.sendall(piece)
        self.wait_for_close()

    def wait_for_close(self):
        # The answer is out: the client closes when it is done with it.
        self.request.settimeout(120)
        while self.request.recv(4096):
            pass
        self.closed()

    def closed(self):
        print("CLOSED %s %.3f" % (self.target, time.monotonic() - self.started), flush=True)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("LISTENING %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
