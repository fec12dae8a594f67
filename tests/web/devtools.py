"""A small driver for headless Chromium over the DevTools protocol, for the
browser tests: a static file server on the loopback address, a browser in a
temporary profile, and pages that evaluate script, wait for conditions, send
clicks and keys, and take screenshots. Everything a page logs to its console
and every exception it throws is kept for the test to check.

    with StaticServer(site) as server, Browser() as browser:
        page = browser.new_page(1024, 768)
        page.navigate(server.url + "/index.html?stages")
        page.wait_for("document.querySelector('.notice') !== null", 30)
        page.click_selector("button.notice-button")

Needs Debian's chromium and python3-websocket; run with /usr/bin/python3.
"""

import base64
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import zlib

from command_socket import WAIT_SCALE, CommandSocket

CHROMIUM_FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--mute-audio",
    "--autoplay-policy=user-gesture-required",
]

class DevToolsError(Exception):
    pass


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map)
    extensions_map.update({".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, format, *args):
        pass

    def end_headers(self):
        # Every test loads the site afresh.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class StaticServer:
    """Serves a folder on 127.0.0.1 at a free port; url is its address."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)

    def __enter__(self):
        folder = self.folder

        class Handler(_QuietHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

        self.httpd = _Server(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium in a profile of its own, connected over DevTools."""

    def __init__(self, extra_flags=()):
        self.extra_flags = list(extra_flags)
        self._sessions = {}

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="solvinter-chromium-")
        profile = os.path.join(self.home, "profile")
        env = dict(os.environ)
        env.pop("DISPLAY", None)  # a stale display makes ANGLE fail
        env["HOME"] = self.home
        binary = shutil.which("chromium") or "/usr/bin/chromium"
        self.log = open(os.path.join(self.home, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [binary] + CHROMIUM_FLAGS + self.extra_flags
            + ["--remote-debugging-port=0", "--user-data-dir=" + profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        portFile = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30 * WAIT_SCALE
        while not os.path.exists(portFile) or len(open(portFile).read().split("\n")) < 2:
            if self.process.poll() is not None:
                raise DevToolsError("chromium exited with status %d" % self.process.returncode)
            if time.monotonic() > deadline:
                raise DevToolsError("chromium gave no DevTools port")
            time.sleep(0.05)
        port, path = open(portFile).read().split("\n")[:2]
        self.socket = CommandSocket("ws://127.0.0.1:%s%s" % (port, path), lambda m: "id" not in m,
                                    self._event, DevToolsError)
        return self

    def __exit__(self, *exc):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        self.socket.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def _event(self, message):
        page = self._sessions.get(message.get("sessionId"))
        if page:
            page._event(message["method"], message.get("params", {}))

    def send(self, method, params=None, session=None, timeout=30):
        """Sends one command and returns its result; raises on an error reply."""
        message = {"method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        reply = self.socket.call(method, message, timeout)
        if "error" in reply:
            raise DevToolsError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def new_page(self, width=1024, height=768, init_script=None, scale=1, mobile=False):
        """A new tab with a viewport of width x height CSS pixels, scale
        device pixels to the CSS pixel, as a phone's screen when mobile.
        init_script runs in every document before the page's own scripts."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, target, session)
        self._sessions[session] = page
        page.send("Page.enable")
        page.send("Runtime.enable")
        page.send("Log.enable")
        page.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        if init_script:
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": init_script})
        return page


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        # (type, text) of every console call and log entry, in order, and
        # when each came (milliseconds since the epoch, as
        # performance.timeOrigin counts).
        self.console = []
        self.console_times = []
        # The description of every uncaught exception.
        self.exceptions = []

    def _event(self, method, params):
        if method == "Runtime.consoleAPICalled":
            text = " ".join(_ArgumentText(a) for a in params.get("args", []))
            self.console.append((params.get("type", "log"), text))
            self.console_times.append(params.get("timestamp"))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            description = details.get("exception", {}).get("description") or details.get("text", "")
            self.exceptions.append(description)
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            text = entry.get("text", "")
            if entry.get("url"):
                # A failed load names no file in its text: the address does.
                text += " <" + entry["url"] + ">"
            self.console.append((entry.get("level", "info"), text))
            self.console_times.append(entry.get("timestamp"))

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression, timeout=30):
        """The value of a script expression (promises are awaited)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise DevToolsError("script failed: %s" % details.get("exception", {}).get(
                "description", details.get("text")))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=30, interval=0.05):
        """Waits until the expression is truthy and returns its value."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError("timed out waiting for: " + expression)
            time.sleep(interval)

    def stages(self):
        """The stage names the program logged to the console (page URL with ?stages)."""
        return [name for name, _ in self.stage_times()]

    def stage_times(self):
        """(stage, when it was logged in ms since the epoch) for every stage line."""
        stages = []
        for (kind, text), stamp in zip(list(self.console), list(self.console_times)):
            parts = text.split(" ", 2)
            if kind == "log" and len(parts) == 3 and parts[0].isdigit() and parts[1].lstrip("-").isdigit():
                stages.append((parts[2], stamp))
        return stages

    def wait_for_stage(self, stage, count=1, timeout=30):
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while self.stages().count(stage) < count:
            if time.monotonic() > deadline:
                raise DevToolsError("timed out waiting for stage %r (seen: %s)" % (stage, self.stages()[-8:]))
            time.sleep(0.05)

    def click(self, x, y):
        """A real mouse click at page coordinates: counts as a user gesture."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def click_selector(self, selector):
        """Clicks the middle of the first element matching the selector."""
        box = self.wait_for(
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"
            % json.dumps(selector))
        self.click(box[0], box[1])

    def allow_clipboard(self, origin):
        """The page may write and read the clipboard, as after the person
        allowed it; True where the browser can be told so."""
        self.browser.send("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        # A headless page never has the focus, which the clipboard asks for.
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
        return True

    def enable_touch(self):
        """The page gets touch events, as on a phone."""
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})

    def tap(self, x, y):
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def key(self, key):
        """Presses and releases a key: "Enter", "Escape", "f", ... (a user gesture)."""
        # (The default of a get() would be worked out, and fail, for "Enter" too.)
        code, keyCode, text = _KEYS[key] if key in _KEYS else ("Key" + key.upper(), ord(key.upper()), key)
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": keyCode,
                "nativeVirtualKeyCode": keyCode}
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": keyCode,
                                             "nativeVirtualKeyCode": keyCode})

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])

    def screenshot_pixels(self):
        """The page as (width, height, RGB bytes, top row first)."""
        png = self.screenshot()
        if shutil.which("convert"):
            # ImageMagick is far faster than the decoder below.
            width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
            rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                                 stdout=subprocess.PIPE, check=True).stdout
            if len(rgb) == width * height * 3:
                return width, height, rgb
        return DecodePng(png)

    def errors(self):
        """Console errors and uncaught exceptions, as text."""
        return [text for kind, text in self.console if kind == "error"] + self.exceptions


_KEYS = {
    "Enter": ("Enter", 13, "\r"),
    "Escape": ("Escape", 27, ""),
    "f": ("KeyF", 70, "f"),
    "F": ("KeyF", 70, "F"),
    " ": ("Space", 32, " "),
}


def _ArgumentText(argument):
    if "value" in argument:
        return str(argument["value"])
    return argument.get("description", argument.get("type", ""))


def DecodePng(data):
    """Decodes an 8-bit RGB or RGBA PNG without interlacing (what Chromium
    writes) into (width, height, RGB bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    position = 8
    chunks = []
    width = height = None
    channels = 0
    while position < len(data):
        length = int.from_bytes(data[position:position + 4], "big")
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width = int.from_bytes(body[0:4], "big")
            height = int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("unsupported PNG layout")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    if channels == 3:
        return width, height, b"".join(rows)
    rgb = bytearray()
    for row in rows:
        for i in range(0, len(row), 4):
            rgb += row[i:i + 3]
    return width, height, bytes(rgb)
