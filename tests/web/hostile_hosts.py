"""The page against hosts and lines that misbehave (hostile_server.py), one
case a run, in Chromium or (SOLVINTER_BROWSER=firefox) Firefox: a data file
that stalls, announces the wrong size either way, comes in chunks, never
ends, is a gzip bomb or is cut off; music that trickles or stalls; code that
is cut short or stalls; scripts sent as text/plain with nosniff; Escape
during a wait; and a background picture with an EXIF orientation tag, which
the page shows as the Linux program does. Every case also fails on an
uncaught exception of the page.

usage: hostile_hosts.py CASE SITE OUTPUT_DIR [LINUX_SCENE SOURCE_DIR]
Exit status 77 means skipped (no site, no browser).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenarios  # noqa: E402
from hostile_server import HostileServer  # noqa: E402
from scenarios import Answer, Check, ExpectNotice, Failure, Frames, Notices  # noqa: E402

driver = scenarios.driver
CHROMIUM = scenarios.BROWSER != "firefox"
HERE = os.path.dirname(os.path.abspath(__file__))

# The page's reader gives a file up after this long without a byte.
STALL_SECONDS = 15
# Escape during a wait ends the greeting within this.
ESCAPE_SECONDS = 0.5
# What a refused file may leave in the page beyond what a missing one leaves
# (heap and array buffers after collection, and the program's memory): far
# below the 64 MB a kept refused file would hold.
REFUSED_SLACK_BYTES = 8 * 1024 * 1024

# The end card's coming, timed in the page against the Escape that caused it.
TIME_ESCAPE = """(() => {
    if (!document.getElementById('end-card')) return false;
    window.escapeAt = null; window.endedAt = null;
    addEventListener('keydown', e => { if (e.key === 'Escape') window.escapeAt = performance.now(); }, true);
    new MutationObserver(() => { if (!document.getElementById('end-card').hidden && window.endedAt === null)
        window.endedAt = performance.now(); }).observe(document.getElementById('end-card'), { attributes: true });
    return true; })()"""


def LoadingText(page):
    return page.evaluate("document.getElementById('loading-label').textContent")


def WaitForScene(page):
    page.wait_for_stage("frame", 1, 60)
    scenarios.WaitForFrames(page, 20, 60)


def Memory(page):
    """Bytes the page holds after collection: the JavaScript heap, array
    buffers and the program's memory (Chromium only)."""
    for _ in range(2):
        page.send("HeapProfiler.collectGarbage")
    usage = page.send("Runtime.getHeapUsage")
    program = page.evaluate("window.wasmMemory ? wasmMemory.buffer.byteLength : 0")
    return usage.get("usedSize", 0) + usage.get("backingStorageSize", 0) + program


# ---------------------------------------------------------------------------
# What each case expects

def MissingPicture(page, server, run):
    """The read gives up (or refuses) and counts as a missing file: the
    picture's notice, then the scene."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    answered = time.monotonic()
    Answer(page, "No")
    ExpectNotice(page, "Error", "Failed to load data...", ["OK"], timeout=STALL_SECONDS + 30)
    waited = time.monotonic() - answered
    print("measured: the notice %.1f s after the answer" % waited)
    if run.stalls:
        Check(waited >= STALL_SECONDS - 1, "the stalled read was given up after %.1f s, before %d s"
              % (waited, STALL_SECONDS))
    if run.quick:
        Check(waited < STALL_SECONDS / 2, "the file was refused only after %.1f s" % waited)
    Answer(page, "OK")
    WaitForScene(page)
    if run.measureMemory and CHROMIUM:
        refused = Memory(page)
        reference = run.reference()
        print("measured: %.1f MB held after the refused file, %.1f MB after a missing one"
              % (refused / 1e6, reference / 1e6))
        Check(refused <= reference + REFUSED_SLACK_BYTES,
              "the refused file left %.1f MB more than a missing one" % ((refused - reference) / 1e6))


def PictureLoads(page, server, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    WaitForScene(page)
    time.sleep(1)
    Check(Notices(page) == [], "a notice while the scene runs: %s" % Notices(page))


def MusicWhileArriving(page, server, run):
    """The question and the first frame do not wait for the music, which is
    heard while its file is still arriving."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Check(not server.finished(run.file), "the question waited for the whole music")
    answered = time.monotonic()
    Answer(page, "No")
    page.wait_for_stage("frame", 1, 60)
    print("measured: first scene frame %.2f s after the answer" % (time.monotonic() - answered))
    Check(not server.finished(run.file), "the first frame waited for the whole music")
    scenarios.Listen(page)
    scenarios.ExpectAudible(page, 20)
    Check(not server.finished(run.file), "the music was heard only once its file had arrived")


def SceneWithoutMusic(page, server, run):
    """Music that stalls: the scene runs, no notice; once the read gives up
    the music is silent."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    WaitForScene(page)
    scenarios.Listen(page)
    time.sleep(STALL_SECONDS + 2)
    Check(Notices(page) == [], "a notice for the music: %s" % Notices(page))
    scenarios.ExpectSilent(page, 2)
    scenarios.WaitForFrames(page, 10, 30)


def EscapeDuringPictureWait(page, server, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    page.wait_for("window.solvinterTest || (window.solvinterTest = %s)" % TIME_ESCAPE, 5)
    page.wait_for_stage("bar 0.3", 1, 30)
    time.sleep(1)  # the program waits for the stalled picture
    ExpectEndOnEscape(page)


def EscapeDuringCode(page, server, run):
    page.wait_for("window.solvinterTest || (window.solvinterTest = %s)" % TIME_ESCAPE, 10)
    time.sleep(1)
    ExpectEndOnEscape(page)


def ExpectEndOnEscape(page):
    Check(not scenarios.EndCardShown(page), "the end card shows before Escape")
    page.key("Escape")
    scenarios.WaitForEndCard(page)
    took = page.evaluate("window.endedAt - window.escapeAt") / 1000
    print("measured: end card %.3f s after Escape" % took)
    Check(0 <= took <= ESCAPE_SECONDS, "the end card came %.3f s after Escape" % took)


def CodeFails(page, server, run):
    """The page's message, and no uncaught exception (checked for every case)."""
    started = time.monotonic()
    text = page.wait_for("(() => { const l = document.getElementById('loading-label'), t = l && l.textContent;"
                         " return !!t && t.startsWith('The greeting could not be loaded') && t; })()",
                         STALL_SECONDS + 30)
    waited = time.monotonic() - started
    print("seen: %r after %.1f s" % (text, waited))
    if run.stalls:
        Check(waited >= STALL_SECONDS - 2, "the stalled code was given up after %.1f s" % waited)
    time.sleep(1)
    Check(LoadingText(page) == text, "the message changed to %r" % LoadingText(page))


def ScriptsRefused(page, server, run):
    """No script runs: the page's own markup says the greeting could not start."""
    message = "(() => { const m = document.getElementById('no-start');" \
              " return getComputedStyle(m).visibility === 'visible' && m.getClientRects().length > 0 &&" \
              " getComputedStyle(document.getElementById('loading-label')).visibility === 'hidden'; })()"
    page.wait_for("document.getElementById('no-start') !== null", 10)
    time.sleep(2)
    Check(not page.evaluate(message), "the message shows while the page may still be loading")
    page.wait_for(message, STALL_SECONDS + 10)
    print("seen: %r" % page.evaluate("document.getElementById('no-start').textContent"))


def TurnedPicture(page, server, run):
    """The background has orientation 6 in its EXIF block: the page shows it
    as stored, as the Linux program does (the picture's top half is red)."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    WaitForScene(page)
    shot = scenarios.PageSceneShots(page, run.workDir)
    linux = os.path.join(run.workDir, "linux.ppm")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    subprocess.run([run.linuxScene, linux, str(scenarios.SHOTS), str(scenarios.SHOT_STEP)],
                   cwd=run.dataFolder, env=env, check=True)
    for name, picture in (("page", shot), ("Linux", linux)):
        # The panel's upper and lower stretches, left and right of the year.
        top = scenarios.RegionColour(picture, "150x60+20+150")
        bottom = scenarios.RegionColour(picture, "150x60+20+440")
        print("measured: %s: upper %s, lower %s" % (name, top, bottom))
        Check(top[0] > top[2] and bottom[2] > bottom[0],
              "%s shows the picture turned: upper %s, lower %s" % (name, top, bottom))


# ---------------------------------------------------------------------------
# The cases: the file that misbehaves, how, and what follows. stalls: the
# case waits out the stall timeout; quick: it must not; memory: held against
# a missing file.

PICTURE = "data/fon.jpg"
MUSIC = "data/Cristmas.ogg"
CODE = "solvinter.wasm"
SCRIPT = "solvinter.js"
CASES = {
    "picture-stall": (PICTURE, "stall", MissingPicture, {"stalls": True}),
    "picture-overlong": (PICTURE, "overlong", MissingPicture, {"stalls": True}),
    "picture-short-length": (PICTURE, "short-length", MissingPicture, {}),
    # Refused as soon as its size is announced, not after a stall.
    "picture-huge-length": (PICTURE, "huge-length", MissingPicture, {"quick": True}),
    "picture-chunked": (PICTURE, "chunked", PictureLoads, {}),
    "picture-endless": (PICTURE, "endless", MissingPicture, {"memory": True}),
    "picture-gzip-bomb": (PICTURE, "gzip-bomb", MissingPicture, {"memory": True}),
    "picture-close": (PICTURE, "close", MissingPicture, {}),
    "picture-nosniff": (PICTURE, "text-nosniff", PictureLoads, {}),
    "picture-escape": (PICTURE, "stall", EscapeDuringPictureWait, {}),
    "music-trickle": (MUSIC, "trickle", MusicWhileArriving, {}),
    "music-stall": (MUSIC, "stall", SceneWithoutMusic, {}),
    "code-close": (CODE, "close", CodeFails, {}),
    "code-stall": (CODE, "stall", CodeFails, {"stalls": True}),
    "code-escape": (CODE, "stall", EscapeDuringCode, {}),
    "script-stall": (SCRIPT, "stall", CodeFails, {"stalls": True}),
    "scripts-nosniff": ("*.js", "text-nosniff", ScriptsRefused, {}),
    "picture-orientation": (PICTURE, None, TurnedPicture, {"turned": True}),
}


def TurnedFixture(site, dataFolder):
    """A 256 x 128 picture, red above and blue below, with EXIF orientation 6
    (turn 90 degrees clockwise to show), as fon.jpg in both places."""
    script = os.path.join(HERE, "..", "lib", "make_turned_jpeg.py")
    target = os.path.join(site, PICTURE)
    subprocess.run([sys.executable, script, target], check=True)
    os.makedirs(os.path.join(dataFolder, "data"), exist_ok=True)
    shutil.copy(target, os.path.join(dataFolder, PICTURE))
    shutil.copy(os.path.join(site, "data", "snow.jpg"), os.path.join(dataFolder, "data", "snow.jpg"))


def Rules(site, file, rule):
    if rule is None:
        return {}
    if file == "*.js":
        return {name: rule for name in os.listdir(site) if name.endswith(".js")}
    return {file: rule}


def Main(argv):
    if len(argv) < 4 or argv[1] not in CASES:
        print(__doc__ + "cases: " + " ".join(CASES), file=sys.stderr)
        return 2
    name, site, outputDir = argv[1], argv[2], argv[3]
    if not os.path.isfile(os.path.join(site, "index.html")):
        print("SKIP: no site at %s: build it with scripts/build-web.sh" % site)
        return 77
    for tool in scenarios.BROWSER_TOOLS + ["convert"]:
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh --test)" % tool)
            return 77
    file, rule, expect, options = CASES[name]
    run = scenarios.Run()
    run.file = file
    run.stalls = options.get("stalls", False)
    run.quick = options.get("quick", False)
    run.measureMemory = options.get("memory", False)
    run.outputDir = outputDir
    run.linuxScene = os.path.abspath(argv[4]) if len(argv) > 4 else None
    run.workDir = tempfile.mkdtemp(prefix="solvinter-hostile-")
    os.makedirs(outputDir, exist_ok=True)
    started = time.monotonic()
    page = None
    try:
        copy = os.path.join(run.workDir, "site")
        shutil.copytree(site, copy)
        if options.get("turned"):
            run.dataFolder = os.path.join(run.workDir, "linux")
            TurnedFixture(copy, run.dataFolder)
            for suffix in (".gz", ".br"):
                if os.path.exists(os.path.join(copy, PICTURE + suffix)):
                    os.remove(os.path.join(copy, PICTURE + suffix))
        with HostileServer(copy, Rules(copy, file, rule)) as server, driver.Browser() as browser:

            def Reference():
                """What a page with the file missing holds once its scene runs."""
                missing = os.path.join(run.workDir, "missing")
                shutil.copytree(copy, missing)
                os.remove(os.path.join(missing, file))
                with HostileServer(missing) as plain:
                    other = browser.new_page(1024, 768)
                    other.navigate(plain.url + "/index.html?stages")
                    ExpectNotice(other, "FullScreen?", "Fullscreen?", ["Yes", "No"])
                    Answer(other, "No")
                    ExpectNotice(other, "Error", "Failed to load data...", ["OK"])
                    Answer(other, "OK")
                    WaitForScene(other)
                    return Memory(other)

            run.reference = Reference
            page = browser.new_page(1024, 768)
            page.navigate(server.url + "/index.html?stages")
            try:
                expect(page, server, run)
            except Exception:
                shot = os.path.join(outputDir, "%s_hostile_%s_failure.png" % (scenarios.PREFIX, name))
                try:
                    with open(shot, "wb") as f:
                        f.write(page.screenshot())
                    print("--- screenshot: " + shot)
                except Exception:
                    pass
                raise
            time.sleep(0.5)
            # Firefox reports a module it refuses to run as an exception of the page.
            exceptions = [text for text in page.exceptions if not (rule == "text-nosniff" and "MIME type" in text)]
            Check(not exceptions, "uncaught exceptions: %s" % exceptions)
            print("console errors (the host's, allowed): %s" % [t for t in page.errors() if t not in page.exceptions])
    except (Failure, scenarios.devtools.DevToolsError) as failure:
        print("FAIL [%s]: %s" % (name, failure))
        if page:
            scenarios.ReportPage(page)
        return 1
    finally:
        shutil.rmtree(run.workDir, ignore_errors=True)
    print("PASS [%s] in %.1f s" % (name, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv))
