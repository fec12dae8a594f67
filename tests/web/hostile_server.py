"""A loopback web server for the page's tests and figures that serves the
site as static hosts do (a file's precompressed .br or .gz copy to a browser
that accepts it, no caching; or, precompressed False, every file as it is)
and, for the files named in its rules,
misbehaves on purpose the way bad hosts and bad lines do:

  stall          sends the first 100 kB (half of a smaller file), then
                 nothing, the connection held open
  overlong       announces twice the file's size, sends the file, then holds
  short-length   announces half the file's size (the browser reads only that)
  huge-length    announces 1 GiB, sends the file, then holds
  chunked        no Content-Length: the file in chunks
  endless        chunks for ever
  gzip-bomb      Content-Encoding: gzip, a small body that expands to 1 GiB
  close          announces the whole file, sends half and closes
  trickle        20 kB a second
  text-nosniff   Content-Type: text/plain with X-Content-Type-Options: nosniff

    with HostileServer(site, {"data/fon.jpg": "stall"}) as server:
        ... server.url ...; server.finished("data/fon.jpg")

Every held connection is let go when the server stops.
"""

import gzip
import http.server
import io
import os
import socketserver
import threading
import time
import urllib.parse

STALL_AFTER = 100 * 1024
TRICKLE_BYTES_PER_SECOND = 20 * 1024
TRICKLE_STEP = 0.1  # seconds between pieces of a trickle
CHUNK = 64 * 1024
BOMB_BYTES = 1 << 30

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".css": "text/css",
    ".wasm": "application/wasm",
    ".jpg": "image/jpeg",
    ".ogg": "audio/ogg",
    ".txt": "text/plain; charset=utf-8",
}


def _Bomb():
    """A gzip body of BOMB_BYTES zeros (about 1 MB), made once."""
    if _Bomb.body is None:
        out = io.BytesIO()
        with gzip.GzipFile(fileobj=out, mode="wb", compresslevel=9) as packer:
            zeros = bytes(CHUNK * 16)
            for _ in range(BOMB_BYTES // len(zeros)):
                packer.write(zeros)
        _Bomb.body = out.getvalue()
    return _Bomb.body


_Bomb.body = None


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def _Hold(self):
        """Keeps the connection open, sending nothing, until the server stops."""
        self.close_connection = True
        self.server.stopping.wait()

    def _Headers(self, status, fields):
        self.send_response(status)
        for name, value in fields:
            self.send_header(name, value)
        self.send_header("Cache-Control", "no-store")
        self.end_headers()

    def _Chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/") or "index.html"
        self.server.Note(path, "asked")
        local = os.path.normpath(os.path.join(self.server.site, path))
        if not local.startswith(self.server.site + os.sep) or not os.path.isfile(local):
            self._Headers(404, [("Content-Type", "text/plain"), ("Content-Length", "0")])
            return
        rule = self.server.rules.get(path)
        kind = TYPES.get(os.path.splitext(path)[1], "application/octet-stream")
        encoding = None
        accepted = self.headers.get("Accept-Encoding", "")
        if rule is None and self.server.precompressed:
            for name, suffix in (("br", ".br"), ("gzip", ".gz")):
                if name in accepted and os.path.isfile(local + suffix):
                    local, encoding = local + suffix, name
                    break
        with open(local, "rb") as f:
            body = f.read()
        fields = [("Content-Type", kind)]
        if encoding:
            fields += [("Content-Encoding", encoding), ("Vary", "Accept-Encoding")]
        try:
            self._Send(rule, body, fields)
            self.server.Note(path, "finished")
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def _Send(self, rule, body, fields):
        if rule is None:
            self._Headers(200, fields + [("Content-Length", str(len(body)))])
            self.wfile.write(body)
        elif rule == "stall":
            self._Headers(200, fields + [("Content-Length", str(len(body)))])
            self.wfile.write(body[:min(STALL_AFTER, len(body) // 2)])
            self.wfile.flush()
            self._Hold()
        elif rule == "overlong":
            self._Headers(200, fields + [("Content-Length", str(2 * len(body)))])
            self.wfile.write(body)
            self.wfile.flush()
            self._Hold()
        elif rule == "huge-length":
            self._Headers(200, fields + [("Content-Length", str(BOMB_BYTES))])
            self.wfile.write(body)
            self.wfile.flush()
            self._Hold()
        elif rule == "short-length":
            self._Headers(200, fields + [("Content-Length", str(len(body) // 2))])
            self.wfile.write(body)
            self.close_connection = True
        elif rule == "chunked":
            self._Headers(200, fields + [("Transfer-Encoding", "chunked")])
            for at in range(0, len(body), CHUNK):
                self._Chunk(body[at:at + CHUNK])
            self.wfile.write(b"0\r\n\r\n")
        elif rule == "endless":
            self._Headers(200, fields + [("Transfer-Encoding", "chunked")])
            data = (body * (CHUNK // max(len(body), 1) + 1))[:CHUNK]
            while not self.server.stopping.is_set():
                self._Chunk(data)
        elif rule == "gzip-bomb":
            bomb = _Bomb()
            self._Headers(200, fields + [("Content-Encoding", "gzip"), ("Content-Length", str(len(bomb)))])
            self.wfile.write(bomb)
        elif rule == "close":
            self._Headers(200, fields + [("Content-Length", str(len(body)))])
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif rule == "trickle":
            self._Headers(200, fields + [("Content-Length", str(len(body)))])
            step = int(TRICKLE_BYTES_PER_SECOND * TRICKLE_STEP)
            for at in range(0, len(body), step):
                if self.server.stopping.is_set():
                    break
                self.wfile.write(body[at:at + step])
                self.wfile.flush()
                self.server.Note(self.path.lstrip("/"), "sent %d" % min(at + step, len(body)))
                time.sleep(TRICKLE_STEP)
        elif rule == "text-nosniff":
            self._Headers(200, [("Content-Type", "text/plain"), ("X-Content-Type-Options", "nosniff"),
                                ("Content-Length", str(len(body)))])
            self.wfile.write(body)
        else:
            raise ValueError("no such rule: %r" % rule)


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class HostileServer:
    def __init__(self, site, rules=None, precompressed=True):
        self.site = os.path.abspath(site)
        self.precompressed = precompressed
        self.rules = dict(rules or {})
        self.events = []
        self.lock = threading.Lock()

    def __enter__(self):
        self.server = _Server(("127.0.0.1", 0), _Handler)
        self.server.site = self.site
        self.server.rules = self.rules
        self.server.precompressed = self.precompressed
        self.server.stopping = threading.Event()
        self.server.Note = self._Note
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.stopping.set()
        self.server.shutdown()
        self.server.server_close()

    def _Note(self, path, what):
        with self.lock:
            self.events.append((time.monotonic(), path, what))

    def finished(self, path):
        """Whether the server has sent all of path at least once."""
        with self.lock:
            return any(p == path and w == "finished" for _, p, w in self.events)

    def asked(self, path):
        with self.lock:
            return [t for t, p, w in self.events if p == path and w == "asked"]
