"""The page's start over an emulated phone line, for scripts/bench-web.sh:
headless Chromium with the network throttled (DevTools' Slow 4G or Fast 3G),
the cache disabled, the site served from loopback as static hosts serve it
(hostile_server.py: a file's .br or .gz copy where the browser takes it, or
with --plain every file as it is), the question answered 2 s after it shows.
Each run prints one line per figure, all times in ms:
    line LINE nav.question MS      navigation to the question shown
    line LINE answer.frame MS      the answer to the first scene frame
    line LINE answer.audible MS    the answer to the music first heard
    line LINE answer.music MS      the answer to the music's file complete
    line LINE bytes.question FILE N   bytes on the wire of FILE before the question
    line LINE bytes.frame FILE N      ... and before the first scene frame
Figures only; nothing passes or fails on a time.

usage: line_figures.py SITE RUNS LINE... [--plain]   (LINE: slow-4g, fast-3g, none)
"""

import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import page_figures  # noqa: E402
from hostile_server import HostileServer  # noqa: E402

# Lighthouse's profiles, as DevTools names them: latency in ms, throughput
# in bytes a second.
LINES = {
    "slow-4g": (150, 1.6e6 / 8, 750e3 / 8),
    "fast-3g": (562.5, 1.44e6 / 8, 675e3 / 8),
    "none": (0, -1, -1),
}
ANSWER_AFTER = 2.0  # seconds the question stays before it is answered
MUSIC = "data/Cristmas.ogg"


def Listen(page):
    return page.evaluate("""(() => { const s = window.solvinter;
        if (!s || !s.audioContext || !s.audioOutput) return false;
        if (!window.lineAnalyser) {
            window.lineAnalyser = s.audioContext.createAnalyser();
            s.audioOutput.connect(window.lineAnalyser);
        }
        const data = new Float32Array(window.lineAnalyser.fftSize);
        window.lineAnalyser.getFloatTimeDomainData(data);
        let peak = 0; for (const v of data) peak = Math.max(peak, Math.abs(v));
        return peak; })()""") or 0


def OneRun(url, site, browser, line):
    page_figures.WarmUp(browser)
    page = browser.new_page(1024, 768)
    network = []
    keep = page._event

    def Event(method, params):
        if method.startswith("Network."):
            network.append((method, params))
        keep(method, params)

    page._event = Event
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    latency, down, up = LINES[line]
    page.send("Network.emulateNetworkConditions", {"offline": False, "latency": latency,
                                                   "downloadThroughput": down, "uploadThroughput": up})
    page.navigate(url + "/index.html?stages")
    page.wait_for("document.querySelector('.notice button.notice-button') !== null", 120)
    origin = page.evaluate("performance.timeOrigin")
    time.sleep(ANSWER_AFTER)
    box = page.evaluate("""(() => { const b = [...document.querySelectorAll('.notice button.notice-button')]
        .find(b => b.textContent === 'No'); const r = b.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; })()""")
    page.click(box[0], box[1])
    page.wait_for_stage("frame", 1, 120)
    question, answer, frame = (page_figures.First(page, s) for s in ("question", "answer", "frame"))
    audible = None
    deadline = time.monotonic() + 60
    while audible is None and time.monotonic() < deadline:
        if Listen(page) > 0.02:
            audible = time.time() * 1000
        time.sleep(0.05)
    # The music's file complete, and the bytes of each file as they came,
    # on the wall clock (network events count in monotonic seconds, which
    # each request's first event ties to the wall). A body read through a
    # stream's reader may end as "canceled" rather than finished once the
    # page has all of it: the music is complete when all its bytes came.
    musicBytes = os.path.getsize(os.path.join(site, MUSIC))
    names, offsets, pieces, musicDone = {}, {}, {}, None
    deadline = time.monotonic() + 120
    while musicDone is None and time.monotonic() < deadline:
        time.sleep(0.2)
        names, offsets, pieces, got = {}, {}, {}, 0
        for method, params in list(network):
            request = params.get("requestId")
            if method == "Network.requestWillBeSent":
                names[request] = urllib.parse.urlsplit(params["request"]["url"]).path.lstrip("/")
                offsets[request] = params["wallTime"] * 1000 - params["timestamp"] * 1000
            elif request in names and method in ("Network.dataReceived", "Network.loadingFinished"):
                when = params["timestamp"] * 1000 + offsets[request]
                wire = params.get("encodedDataLength", 0)
                pieces.setdefault(request, []).append((when, wire, method == "Network.loadingFinished"))
                if names[request] == MUSIC and method == "Network.dataReceived":
                    got += params.get("dataLength", 0)
                    if got >= musicBytes and musicDone is None:
                        musicDone = when
    print("line %s nav.question %.0f" % (line, question - origin))
    print("line %s answer.frame %.0f" % (line, frame - answer))
    if audible is not None:
        print("line %s answer.audible %.0f" % (line, audible - answer))
    if musicDone is not None:
        print("line %s answer.music %.0f" % (line, musicDone - answer))
    for label, until in (("question", question), ("frame", frame)):
        received = {}
        for request, events in pieces.items():
            # A finished load's count is the whole wire count; otherwise the
            # pieces' counts until then.
            done = [wire for when, wire, final in events if final and when <= until]
            total = done[0] if done else sum(wire for when, wire, final in events if not final and when <= until)
            if total:
                received[names[request]] = received.get(names[request], 0) + total
        for name in sorted(received):
            print("line %s bytes.%s %s %d" % (line, label, name, received[name]))
    sys.stdout.flush()


def Main(argv):
    plain = "--plain" in argv
    argv = [a for a in argv if a != "--plain"]
    if len(argv) < 4 or any(line not in LINES for line in argv[3:]):
        print(__doc__, file=sys.stderr)
        return 2
    site, runs = argv[1], int(argv[2])
    with HostileServer(site, precompressed=not plain) as server:
        for line in argv[3:]:
            for _ in range(runs):
                with devtools.Browser() as browser:
                    OneRun(server.url, site, browser, line)
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv))
