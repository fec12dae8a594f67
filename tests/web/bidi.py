"""A small driver for Firefox ESR over WebDriver BiDi, for the browser tests:
the same Browser and Page as devtools.py's Chromium driver, so a scenario
runs unchanged on either browser. Headless Firefox gets no WebGL here, so
each Browser starts an Xvfb of its own (a free display, -displayfd) and
Firefox in a real window on it, in a temporary profile and HOME; both go
when the Browser closes.

    with StaticServer(site) as server, Browser() as browser:
        page = browser.new_page(1024, 768)
        page.navigate(server.url + "/index.html?stages")
        page.wait_for("document.querySelector('.notice') !== null", 30)
        page.click_selector("button.notice-button")

Needs Debian's firefox-esr, xvfb and python3-websocket; run with
/usr/bin/python3.
"""

import base64
import ctypes
import json
import os
import select
import signal
import shutil
import subprocess
import tempfile
import time

import devtools
from command_socket import CommandSocket

# Shared with the Chromium driver; the scenarios take both from their driver.
StaticServer = devtools.StaticServer
WAIT_SCALE = devtools.WAIT_SCALE

# The screen is larger than any viewport a test asks for, so the page never
# has to fit a smaller window.
SCREEN = "1600x1200x24"

PREFERENCES = {
    # Firefox's own check finds no GPU on Xvfb and turns WebGL off; Mesa's
    # llvmpipe under it is fine.
    "webgl.force-enabled": True,
    # The sound goes to ALSA (ASOUND_CONFIG below): Firefox's first choice,
    # PulseAudio, has no server here.
    "media.cubeb.backend": "alsa",
    # Touch events exist on a desktop only where a touch screen is found.
    "dom.w3c_touch_events.enabled": 1,
    # No transition and no notice over the page when it goes full screen.
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.timeout": 0,
    # Nothing reaches out to the network: the machine has none.
    "app.update.disabledForTesting": True,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "extensions.update.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
}

# The machine has no sound card, and without an output device Firefox's
# AudioContext never leaves "suspended". ALSA's null device takes the sound
# in its place, behind a two-channel "multi" (the null device alone offers a
# billion channels, which Firefox cannot open). It keeps no time: the audio
# graph runs as fast as it can (some 200 times real time, about one core),
# which only the music's pace shows, and the tests check its level, not its
# pace.
ASOUND_CONFIG = """pcm.!default {
    type multi
    slaves.a { pcm { type null } channels 2 }
    bindings { 0 { slave a channel 0 } 1 { slave a channel 1 } }
}
"""

# WebDriver's code points for the keys the tests press.
_KEYS = {"Enter": "\ue007", "Escape": "\ue00c"}


class BidiError(devtools.DevToolsError):
    pass


def _EndWithUs():
    """In the child before it runs: it gets SIGTERM when this process ends,
    however it ends (a test's timeout kills it), so no X server or browser
    is left behind."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def _StartXvfb(log):
    """An Xvfb on a display it picks itself; (process, display name)."""
    readEnd, writeEnd = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(writeEnd), "-screen", "0", SCREEN,
                                "-nolisten", "tcp", "-noreset"],
                               pass_fds=(writeEnd,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                               preexec_fn=_EndWithUs)
    os.close(writeEnd)
    number = b""
    deadline = time.monotonic() + 20 * WAIT_SCALE
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([readEnd], [], [], left)[0]:
                break
            chunk = os.read(readEnd, 16)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(readEnd)
    if not number.strip().isdigit():
        process.kill()
        process.wait()
        raise BidiError("Xvfb did not start")
    return process, ":" + number.decode().strip()


def _Stop(process, grace):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Browser:
    """Firefox in a window on an Xvfb of its own, connected over BiDi."""

    def __init__(self, extra_preferences=None):
        self.preferences = dict(PREFERENCES, **(extra_preferences or {}))
        self._pages = {}
        self.xvfb = self.process = self.socket = None

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="solvinter-firefox-")
        try:
            self._Start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _Start(self):
        profile = os.path.join(self.home, "profile")
        os.makedirs(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in self.preferences.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write(ASOUND_CONFIG)
        self.log = open(os.path.join(self.home, "firefox.log"), "wb")
        self.xvfb, display = _StartXvfb(self.log)
        env = dict(os.environ, DISPLAY=display, HOME=self.home, MOZ_CRASHREPORTER_DISABLE="1")
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "MOZ_HEADLESS"):
            env.pop(name, None)
        self.process = subprocess.Popen(
            ["firefox-esr", "--profile", profile, "--no-remote", "--remote-debugging-port=0",
             "--width", "1400", "--height", "1100", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, env=env,
            preexec_fn=_EndWithUs)
        # Firefox writes the port it listens on into the profile.
        portFile = os.path.join(profile, "WebDriverBiDiServer.json")
        deadline = time.monotonic() + 60 * WAIT_SCALE
        port = None
        while port is None:
            if self.process.poll() is not None:
                raise BidiError("firefox exited with status %d" % self.process.returncode)
            if time.monotonic() > deadline:
                raise BidiError("firefox gave no WebDriver BiDi port")
            try:
                with open(portFile) as f:
                    port = json.load(f)["ws_port"]
            except (OSError, ValueError, KeyError):
                time.sleep(0.05)
        self.socket = CommandSocket("ws://127.0.0.1:%d/session" % port, lambda m: m.get("type") == "event",
                                    self._event, BidiError)
        self.send("session.new", {"capabilities": {}})
        self.send("session.subscribe", {"events": ["log.entryAdded"]})

    def __exit__(self, *exc):
        if self.socket:
            try:
                self.send("browser.close", timeout=5)
            except Exception:
                pass
            self.socket.close()
        if self.process:
            _Stop(self.process, 15)
        if self.xvfb:
            _Stop(self.xvfb, 5)
        if getattr(self, "log", None):
            self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def _event(self, message):
        params = message.get("params", {})
        page = self._pages.get(params.get("source", {}).get("context"))
        if page:
            page._event(message["method"], params)

    def send(self, method, params=None, timeout=30):
        """Sends one command and returns its result; raises on an error reply."""
        reply = self.socket.call(method, {"method": method, "params": params or {}}, timeout)
        if reply.get("type") == "error":
            raise BidiError("%s: %s: %s" % (method, reply.get("error"), reply.get("message")))
        return reply.get("result", {})

    def new_page(self, width=1024, height=768, init_script=None, scale=1, mobile=False):
        """A new tab with a viewport of width x height CSS pixels, scale
        device pixels to the CSS pixel (Firefox has no phone mode: mobile
        changes nothing). init_script runs in every document before the
        page's own scripts."""
        context = self.send("browsingContext.create", {"type": "tab"})["context"]
        page = Page(self, context)
        self._pages[context] = page
        self.send("browsingContext.setViewport", {"context": context, "devicePixelRatio": scale,
                                                  "viewport": {"width": width, "height": height}})
        if init_script:
            self.send("script.addPreloadScript", {"contexts": [context],
                                                  "functionDeclaration": "() => { %s\n}" % init_script})
        return page


class Page(devtools.Page):
    """A tab; waiting, stages, click_selector, screenshot_pixels and errors
    are devtools.Page's own, over the calls below."""

    def __init__(self, browser, context):
        super().__init__(browser, context, None)
        self.context = context

    def _event(self, method, params):
        if method != "log.entryAdded":
            return
        if params.get("type") == "javascript":
            # An uncaught exception (or a script error of the page).
            self.exceptions.append(params.get("text", ""))
            return
        kind = params.get("method") or params.get("level", "info")
        kind = {"warn": "warning"}.get(kind, kind)
        self.console.append((kind, params.get("text") or ""))
        self.console_times.append(params.get("timestamp"))

    def send(self, method, params=None, timeout=30):
        params = dict(params or {})
        params.setdefault("context", self.context)
        return self.browser.send(method, params, timeout)

    def navigate(self, url):
        self.send("browsingContext.navigate", {"url": url, "wait": "interactive"}, 60)

    def evaluate(self, expression, timeout=30):
        """The value of a script expression (promises are awaited)."""
        result = self.browser.send("script.evaluate", {
            "expression": expression, "target": {"context": self.context},
            "awaitPromise": True, "resultOwnership": "none"}, timeout)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise BidiError("script failed: %s" % details.get("text"))
        return _Value(result.get("result", {}))

    def wait_for(self, expression, timeout=30, interval=0.05):
        """Waits until the expression is truthy and returns its value; a
        document that goes away under the evaluation (a reload) counts as
        not yet."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while True:
            try:
                value = self.evaluate(expression)
            except BidiError as error:
                if "script failed" in str(error) or time.monotonic() > deadline:
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise BidiError("timed out waiting for: " + expression)
            time.sleep(interval)

    def _perform(self, source):
        self.send("input.performActions", {"actions": [source]})

    def click(self, x, y):
        """A real mouse click at page coordinates: counts as a user gesture."""
        self._perform({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "x": int(round(x)), "y": int(round(y)),
                                    "origin": "viewport"},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pointerUp", "button": 0}]})

    def tap(self, x, y):
        self._perform({"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
                       "actions": [{"type": "pointerMove", "x": int(round(x)), "y": int(round(y)),
                                    "origin": "viewport"},
                                   {"type": "pointerDown", "button": 0},
                                   {"type": "pointerUp", "button": 0}]})

    def allow_clipboard(self, origin):
        """Firefox cannot be told that the person allowed the clipboard."""
        return False

    def enable_touch(self):
        """Touch events are on for every page (the profile's preference)."""

    def key(self, key):
        """Presses and releases a key: "Enter", "Escape", "f", ... (a user gesture)."""
        value = _KEYS.get(key, key)
        self._perform({"type": "key", "id": "keyboard",
                       "actions": [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]})

    def screenshot(self):
        """The page's viewport as PNG bytes."""
        return base64.b64decode(self.send("browsingContext.captureScreenshot", {})["data"])


def _Value(remote):
    """A BiDi remote value as plain Python (objects as dicts); what has no
    plain form (nodes, functions, ...) as an empty dict, as Chromium gives."""
    kind = remote.get("type")
    value = remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return value
    if kind == "number":
        return {"NaN": float("nan"), "-0": -0.0, "Infinity": float("inf"),
                "-Infinity": float("-inf")}.get(value, value) if isinstance(value, str) else value
    if kind == "bigint":
        return int(value)
    if kind in ("array", "set"):
        return [_Value(item) for item in value or []]
    if kind in ("object", "map"):
        return {(key if isinstance(key, str) else str(_Value(key))): _Value(item) for key, item in value or []}
    return {}
