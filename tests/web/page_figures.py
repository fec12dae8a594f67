"""Start-up and frame figures of the browser build's page in headless
Chromium (WebGL on SwiftShader), for scripts/bench-web.sh. Each run opens the
page with ?stages in a fresh browser, answers "Fullscreen?" with No as soon
as it shows, and prints one line per figure:
    page nav.first MS     navigation to the first scene frame, less the time
                          the question was open (as bench.sh's exec to first
                          frame)
    page answer.frame MS  the answer to the first scene frame
    page question.answer MS  the question shown to the answer taken
    page fps N            frames presented per second over 3 s, from 5 s
                          after the first scene frame
Figures only; nothing passes or fails on a time.

The page is opened in a browser that has already shown a page: a first tab
draws some text and a WebGL canvas for two frames and is closed. A browser
just launched is still starting its graphics process (a third of a second in
software here), which a visitor's running browser has long done; with
PAGE_COLD_BROWSER=1 the page is opened in the just-launched browser instead.

usage: page_figures.py SITE RUNS
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402


def First(page, stage):
    for name, stamp in page.stage_times():
        if name == stage:
            return stamp
    raise devtools.DevToolsError("no stage %r" % stage)


def WarmUp(browser):
    """Lets the browser show a page with text and WebGL before the greeting."""
    probe = browser.new_page(1024, 768)
    probe.evaluate("""new Promise(done => {
        document.body.innerHTML = '<p>A page before the greeting.</p>';
        const canvas = document.body.appendChild(document.createElement('canvas'));
        const gl = canvas.getContext('webgl');
        if (gl) { gl.clearColor(0, 0, 0.6, 1); gl.clear(gl.COLOR_BUFFER_BIT); }
        requestAnimationFrame(() => requestAnimationFrame(() => done(true))); })""")
    browser.send("Target.closeTarget", {"targetId": probe.target})


def OneRun(server, browser):
    if os.environ.get("PAGE_COLD_BROWSER") != "1":
        WarmUp(browser)
    page = browser.new_page(1024, 768)
    page.navigate(server.url + "/index.html?stages")
    page.wait_for("document.querySelector('.notice button.notice-button') !== null", 60)
    origin = page.evaluate("performance.timeOrigin")
    box = page.evaluate("""(() => { const b = [...document.querySelectorAll('.notice button.notice-button')]
        .find(b => b.textContent === 'No'); const r = b.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; })()""")
    page.click(box[0], box[1])
    page.wait_for_stage("frame", 1, 60)
    question, answer, frame = First(page, "question"), First(page, "answer"), First(page, "frame")
    print("page nav.first %.0f" % (question - origin + frame - answer))
    print("page answer.frame %.0f" % (frame - answer))
    # The first window's context is made while the question waits: a click
    # at once waits for it.
    print("page question.answer %.0f" % (answer - question))
    time.sleep(5)
    before, started = page.evaluate("window.solvinter.framesPresented"), time.monotonic()
    time.sleep(3)
    after, ended = page.evaluate("window.solvinter.framesPresented"), time.monotonic()
    print("page fps %.1f" % ((after - before) / (ended - started)))
    sys.stdout.flush()


def Main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, runs = argv[1], int(argv[2])
    with devtools.StaticServer(site) as server:
        for _ in range(runs):
            with devtools.Browser() as browser:
                OneRun(server, browser)
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv))
