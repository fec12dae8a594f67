"""The browser build's page in headless Chromium or in Firefox ESR (env
SOLVINTER_BROWSER=firefox, through bidi.py), one scenario a run: the
question, the scene held against the Linux program's, the frame-rate title,
full screen and back, the end card, damaged sites, the music and its silence,
a browser without Web Audio, a double tap, the personal link's opening card
and note, the link maker, the link preview's tags and files, a phone's
screen upright and on its side, the WebGL context lost and given back, lost
for good, lost in a background tab or before the answer, and (Chromium) no
growth over Enter. Every scenario also fails on any console error or
uncaught exception of the page and on any breach of its
Content-Security-Policy.

usage: scenarios.py SCENARIO SITE OUTPUT_DIR [LINUX_SCENE SOURCE_DIR]
  SITE         the built site (build-web/site, made by scripts/build-web.sh)
  OUTPUT_DIR   where screenshots are left
  LINUX_SCENE  the linux_scene tool and the repository root it runs in (scene)
Exit status 77 means skipped: the site is not built, or the browser or
ImageMagick is not installed.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

# The browser the scenarios run in: its driver module (Browser, Page,
# StaticServer, WAIT_SCALE), the programs it needs, and the prefix of its tests' names
# and of the pictures they leave.
BROWSER = os.environ.get("SOLVINTER_BROWSER", "chromium")
if BROWSER == "firefox":
    import bidi as driver  # noqa: E402
    BROWSER_TOOLS, PREFIX = ["firefox-esr", "Xvfb"], "firefox"
else:
    driver = devtools
    BROWSER_TOOLS, PREFIX = ["chromium"], "browser"

HERE = os.path.dirname(os.path.abspath(__file__))
REGION_COLOUR = os.path.join(HERE, "..", "lib", "region_colour.sh")

# A level the music passes within a few seconds and a silent output never
# reaches (samples are -1 to 1).
AUDIBLE_PEAK = 0.02
SILENT_PEAK = 0.001


class Failure(Exception):
    pass


def Check(condition, message):
    if not condition:
        raise Failure(message)


def Js(value):
    return json.dumps(value)


# ---------------------------------------------------------------------------
# The page

NOTICES = """(() => [...document.querySelectorAll('dialog.notice[role="alertdialog"]')].map(n => ({
    caption: (n.querySelector('.notice-caption') || {}).textContent,
    text: (n.querySelector('.notice-text') || {}).innerText,
    buttons: [...n.querySelectorAll('button.notice-button')].map(b => b.textContent),
    firstFocused: document.activeElement === n.querySelector('button.notice-button'),
    modal: n.matches(':modal')})))()"""


def Notices(page):
    return page.evaluate(NOTICES)


def ExpectNotice(page, caption, text, buttons, timeout=60):
    """Waits for the notice and checks it is the only one and what it says."""
    page.wait_for("document.querySelector('dialog.notice[role=\"alertdialog\"]') !== null", timeout)
    notices = Notices(page)
    Check(len(notices) == 1, "%d notices at once: %s" % (len(notices), notices))
    notice = notices[0]
    Check((notice["caption"], notice["text"], notice["buttons"]) == (caption, text, buttons),
          "notice %r, expected caption %r, text %r, buttons %r" % (notice, caption, text, buttons))
    Check(notice["firstFocused"], "the notice's first button has not the focus")
    Check(notice["modal"], "the notice is not modal: the page behind it can be reached")
    print("seen: notice %r" % notice)


def Answer(page, label):
    """Clicks the notice's button with this label (a user gesture) and waits
    until that notice is gone (the next may show at once)."""
    box = page.evaluate("""(() => {
        const b = [...document.querySelectorAll('dialog.notice button.notice-button')]
            .find(b => b.textContent === %s);
        if (!b) return null;
        window.answeredNotice = b.closest('dialog.notice');
        const r = b.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2]; })()""" % Js(label))
    Check(box, "no notice button %r" % label)
    page.click(box[0], box[1])
    page.wait_for("!window.answeredNotice.isConnected", 10)


def Frames(page):
    return page.evaluate("window.solvinter ? window.solvinter.framesPresented : 0") or 0


def WaitForFrames(page, count=10, timeout=60):
    """Waits until the page has presented count more frames."""
    start = Frames(page)
    page.wait_for("window.solvinter && window.solvinter.framesPresented >= %d" % (start + count), timeout)


def ExpectStagesInOrder(page, expected):
    """The expected stages appear in this order in the stage log."""
    stages = page.stages()
    position = 0
    for i, stage in enumerate(expected):
        try:
            position = stages.index(stage, position) + 1
        except ValueError:
            raise Failure("stage %r missing after %s in the log: %s"
                          % (stage, expected[:i], " | ".join(Runs(stages))))


def CanvasBox(page):
    """The canvas's place on the page in CSS pixels, rounded: [x, y, width, height]."""
    return page.evaluate("""(() => { const r = document.querySelector('canvas#scene').getBoundingClientRect();
        return [Math.round(r.x), Math.round(r.y), Math.round(r.width), Math.round(r.height)]; })()""")


def TapCanvas(page, times):
    x, y, width, height = CanvasBox(page)
    for _ in range(times):
        page.tap(x + width / 2, y + height / 2)
        time.sleep(0.08)


def EndCardShown(page):
    return page.evaluate("""(() => { const c = document.getElementById('end-card');
        return !!c && c.getClientRects().length > 0 && getComputedStyle(c).visibility !== 'hidden'; })()""")


def WaitForEndCard(page):
    page.wait_for("window.solvinter && window.solvinter.ended === true", 15)
    Check(EndCardShown(page), "window.solvinter.ended is set but #end-card does not show")
    card = page.evaluate("""(() => { const c = document.getElementById('end-card');
        const b = document.querySelector('#end-card button#play-again');
        return { text: c.innerText, button: b && b.textContent }; })()""")
    Check("The greeting has ended." in card["text"], "the end card says %r" % card["text"])
    Check(card["button"] == "Play it again", "the end card's button is %r" % card["button"])


# Audio: an AnalyserNode on window.solvinter.audioOutput.
LISTEN = """(() => { const s = window.solvinter;
    if (!s || !s.audioContext || !s.audioOutput) return false;
    if (!window.testAnalyser) {
        window.testAnalyser = s.audioContext.createAnalyser();
        window.testAnalyser.fftSize = 2048;
        s.audioOutput.connect(window.testAnalyser);
    }
    return true; })()"""

PEAK = """(() => { const a = window.testAnalyser, data = new Float32Array(a.fftSize);
    a.getFloatTimeDomainData(data);
    let peak = 0; for (const v of data) peak = Math.max(peak, Math.abs(v));
    return { peak: peak, state: window.solvinter.audioContext.state }; })()"""


def Listen(page):
    page.wait_for(LISTEN, 15)


def ExpectAudible(page, seconds=8):
    deadline = time.monotonic() + seconds * driver.WAIT_SCALE
    loudest = 0
    while time.monotonic() < deadline:
        reading = page.evaluate(PEAK)
        loudest = max(loudest, reading["peak"])
        if loudest > AUDIBLE_PEAK:
            print("measured: output peak %.3f (context %s)" % (loudest, reading["state"]))
            return
        time.sleep(0.1)
    raise Failure("the output stayed silent: peak %.4f, context %s" % (loudest, reading["state"]))


def ExpectSilent(page, seconds=2):
    """No sound over the whole while, from half a second on: the analyser's
    window (46 ms) and the output's buffers still hold the last sound for a
    moment. A context that no longer runs plays nothing (an analyser keeps
    its last reading once its context stops)."""
    time.sleep(0.5)
    deadline = time.monotonic() + seconds
    loudest = 0
    while time.monotonic() < deadline:
        reading = page.evaluate(PEAK)
        if reading["state"] == "running":
            loudest = max(loudest, reading["peak"])
        time.sleep(0.1)
    print("measured: output peak %.4f while it should be silent (context %s)" % (loudest, reading["state"]))
    Check(loudest < SILENT_PEAK, "the output is not silent: peak %.4f" % loudest)


# ---------------------------------------------------------------------------
# The scene against the Linux program's

# Regions of the 800x600 scene, as the Wine comparison's: the whole frame,
# the year's box, the verse's box, and two wide stretches of the backdrop
# (aurora and snowfield).
SCENE_REGIONS = ["800x600+0+0", "380x90+180+5", "300x260+500+330", "400x200+0+130", "350x90+0+500"]
# The largest sum of the three channels' differences (0 to 1 each) between
# the two region colours, as in the Wine comparison.
SCENE_TOLERANCE = 0.2
SHOTS, SHOT_STEP = 16, 40  # frames apart: the verse's colour cycle of some 630 frames


def RegionColour(picture, region):
    out = subprocess.run(["bash", REGION_COLOUR, picture, region], stdout=subprocess.PIPE,
                         check=True, universal_newlines=True).stdout
    return [float(v) for v in out.split()]


def PageSceneShots(page, workDir):
    """SHOTS screenshots of the canvas SHOT_STEP frames apart, scaled to the
    800x600 drawing buffer, averaged into one picture."""
    x, y, width, height = CanvasBox(page)
    shots = []
    for i in range(SHOTS):
        WaitForFrames(page, SHOT_STEP, 60)
        raw = os.path.join(workDir, "page%02d.png" % i)
        with open(raw, "wb") as f:
            f.write(page.screenshot())
        shots.append(raw)
    mean = os.path.join(workDir, "page.png")
    subprocess.run(["convert"] + shots + ["-evaluate-sequence", "mean", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                    "+repage", "-resize", "800x600!", mean], check=True)
    return mean


def CompareWithLinux(page, run, name, withData=True):
    """The page's scene against the Linux program's, drawn with the
    repository's data/ or, withData false, from a folder without it."""
    Check(run.linuxScene, "no linux_scene tool given")
    pageShot = PageSceneShots(page, run.workDir)
    linuxShot = os.path.join(run.workDir, "linux.ppm")
    folder = run.sourceDir
    if not withData:
        folder = os.path.join(run.workDir, "no-data")
        os.makedirs(folder)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    subprocess.run([run.linuxScene, linuxShot, str(SHOTS), str(SHOT_STEP)], cwd=folder, env=env, check=True)
    shutil.copy(pageShot, os.path.join(run.outputDir, "%s_%s_page.png" % (PREFIX, name)))
    subprocess.run(["convert", linuxShot, os.path.join(run.outputDir, "%s_%s_linux.png" % (PREFIX, name))], check=True)
    outputDir = run.outputDir
    differing = []
    for region in SCENE_REGIONS:
        a = RegionColour(pageShot, region)
        b = RegionColour(linuxShot, region)
        difference = sum(abs(p - q) for p, q in zip(a, b))
        print("measured: region %s: page %s, Linux %s, difference %.3f" % (region, a, b, difference))
        if difference >= SCENE_TOLERANCE:
            differing.append(region)
    Check(not differing, "the page's scene differs from the Linux program's in %s (pictures in %s)"
          % (differing, outputDir))


# ---------------------------------------------------------------------------
# Scenarios: each gets the page (navigated to the site with ?stages) and
# the run's settings.

def StartWindowed(page):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    page.wait_for_stage("frame", 1, 60)


def ScenarioQuestion(page, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    ExpectStagesInOrder(page, ["question"])
    Check(not Shown(page, "#opening-card"), "an opening card without texts in the link")
    # Only a button answers: Escape, a dialog's close key, leaves it open.
    page.key("Escape")
    time.sleep(0.3)
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Check("answer" not in page.stages(), "the program went on before the question was answered")


def ScenarioScene(page, run):
    StartWindowed(page)
    stages = page.stages()
    ExpectStagesInOrder(page, ["question", "answer", "context", "bar 0", "bar 1", "setup", "frame"])
    bars = [float(s.split()[1]) for s in stages if s.startswith("bar ")]
    Check(bars == sorted(bars), "the loading bar went back: %s" % bars)
    canvas = page.evaluate("(() => { const c = document.querySelector('canvas#scene'); return [c.width, c.height]; })()")
    Check(canvas == [800, 600], "the canvas's drawing buffer is %s, expected 800 x 600" % canvas)
    CompareWithLinux(page, run, "scene")


def ScenarioFrameRate(page, run):
    StartWindowed(page)
    Check(page.evaluate("document.title") == "Solvinter!", "title %r" % page.evaluate("document.title"))
    page.key("f")
    title = page.wait_for("document.title.startsWith('FPS: ') && document.title", 5)
    print("seen: title %r" % title)
    Check(re.match(r"^FPS: +[0-9]+\.[0-9]{2}$", title), "the title %r is no frame-rate read-out" % title)
    page.key("f")
    page.wait_for("document.title === 'Solvinter!'", 5)


def WaitForSwitch(page, count, fullscreen):
    """The count-th switch (stages enter, closed) and frames after it, in
    full screen or in the page."""
    page.wait_for_stage("closed", count, 30)
    WaitForFrames(page, 5, 30)
    page.wait_for("(document.fullscreenElement !== null) === %s" % Js(fullscreen), 10)
    ExpectStagesInOrder(page, ["enter", "closed"] * count + ["frame"])


def ScenarioFullScreen(page, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "Yes")
    page.wait_for_stage("frame", 1, 60)
    page.wait_for("document.fullscreenElement !== null", 10)
    # Full screen asked for landscape; the refusal changed nothing.
    locks = page.evaluate("window.orientationLocks")
    Check(locks == ["landscape"], "full screen asked the screen for %r, expected landscape" % locks)
    page.key("Enter")
    WaitForSwitch(page, 1, False)
    page.key("Enter")
    WaitForSwitch(page, 2, True)
    # The browser leaves full screen by itself (the user's Escape, which the
    # page never sees): the program goes back to the page.
    page.evaluate("document.exitFullscreen()")
    WaitForSwitch(page, 3, False)


def ScenarioEndCard(page, run):
    StartWindowed(page)
    Check(not EndCardShown(page), "the end card shows while the scene runs")
    page.key("Escape")
    WaitForEndCard(page)
    status = page.evaluate("window.solvinter.exitStatus")
    Check(status == 0, "exit status %r after Escape, expected 0" % status)
    page.evaluate("window.beforePlayAgain = true")
    page.click_selector("button#play-again")
    page.wait_for("window.beforePlayAgain === undefined", 15)
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])


def ExpectSceneRuns(page):
    WaitForFrames(page, 20, 60)
    time.sleep(2)
    Check(Notices(page) == [], "a notice while the scene runs: %s" % Notices(page))


def ScenarioDamagedPicture(page, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    ExpectNotice(page, "Error", "Failed to load data...", ["OK"])
    Answer(page, "OK")
    page.wait_for_stage("frame", 1, 60)
    ExpectSceneRuns(page)


def ScenarioNoData(page, run):
    """Neither picture nor the music: one notice for each picture, then the
    untextured scene as the Linux program draws it without data/, silent.
    (Textures without a picture draw untextured, not black as WebGL would.)"""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    for _ in range(2):
        ExpectNotice(page, "Error", "Failed to load data...", ["OK"])
        Answer(page, "OK")
    page.wait_for_stage("frame", 1, 60)
    ExpectSceneRuns(page)
    Listen(page)
    ExpectSilent(page, 2)
    CompareWithLinux(page, run, "no_data", withData=False)


def ScenarioNoMusic(page, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    page.wait_for_stage("frame", 1, 60)
    ExpectSceneRuns(page)
    Listen(page)
    ExpectSilent(page, 3)


def ScenarioAudio(page, run):
    StartWindowed(page)
    Listen(page)
    ExpectAudible(page)
    page.key("Escape")
    WaitForEndCard(page)
    ExpectSilent(page, 2)


def ScenarioAudioOtherRate(page, run):
    """A browser that plays at another rate than the program mixes at: the
    music goes through the page's resampler."""
    StartWindowed(page)
    Listen(page)
    rate = page.evaluate("window.solvinter.audioContext.sampleRate")
    Check(rate == OTHER_AUDIO_RATE, "the audio context plays at %r, expected %d" % (rate, OTHER_AUDIO_RATE))
    ExpectAudible(page)


def ScenarioNoWebAudio(page, run):
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    ExpectNotice(page, "Error", "FMOD init error.", ["OK"])
    ExpectStagesInOrder(page, ["bar 1"])
    Answer(page, "OK")
    WaitForEndCard(page)
    status = page.evaluate("window.solvinter.exitStatus")
    Check(status == 1, "exit status %r after \"FMOD init error.\", expected 1" % status)
    Check("frame" not in page.stages(), "the scene was drawn without a sound device")


def ScenarioNoWebGl(page, run):
    """A browser without WebGL: the window cannot have its context, as a
    desktop without a GL driver; the page's own early context is not one
    either."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "No")
    ExpectNotice(page, "ERROR", "Can't create a GL rendering context.", ["OK"])
    Answer(page, "OK")
    WaitForEndCard(page)
    status = page.evaluate("window.solvinter.exitStatus")
    Check(status == 0, "exit status %r after the context failed, expected 0" % status)
    Check(page.evaluate("document.getElementById('scene') === null"), "the scene's canvas is left in the page")
    Check("frame" not in page.stages(), "a scene frame without a context")


def ScenarioDoubleTap(page, run):
    page.enable_touch()
    StartWindowed(page)
    TapCanvas(page, 1)
    time.sleep(1)
    Check("enter" not in page.stages(), "a single tap acted as Enter")
    time.sleep(0.5)  # the next two taps make a double tap of their own
    TapCanvas(page, 2)
    WaitForSwitch(page, 1, True)


# ---------------------------------------------------------------------------
# The personal link and its maker

def Shown(page, selector):
    return page.evaluate("""(() => { const e = document.querySelector(%s);
        return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'; })()"""
                         % Js(selector))


def Fragment(**texts):
    return "#" + "&".join("%s=%s" % (name, urllib.parse.quote(text, safe="")) for name, text in texts.items())


def WaitForCard(page):
    page.wait_for("!!document.getElementById('opening-card') && !document.getElementById('opening-card').hidden", 15)


def CardTexts(page):
    return page.evaluate("""(() => ({ title: document.querySelector('#opening-card .opening-title').textContent,
        names: document.getElementById('opening-names').textContent }))()""")


def OpenCard(page):
    """Opens the greeting from its opening card; the question follows."""
    page.click_selector("button#open-greeting")
    page.wait_for("document.getElementById('opening-card').hidden", 10)


# No element of these kinds may come out of a text of the link.
MARKUP_FROM_TEXTS = """(() => document.querySelectorAll(
    '#opening-card b, #opening-card img, #opening-card script, #end-card b, #end-card img, #end-card script,'
    + ' #link-maker b, #link-maker img, #link-maker script').length)()"""

# A text of the link that is markup, with bidirectional overrides, controls
# and more than its cap of letters; at the note's cap an emoji with its skin
# tone (two code points) that would have to be split.
HOSTILE_TO = "<b>\u0410\u043d\u043d\u0430</b>\u202e" + "\u044f" * 70
HOSTILE_FROM = "\u2066Ivan\u2069\u0007"
HOSTILE_NOTE_START = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script>\u202a'
HOSTILE_NOTE = HOSTILE_NOTE_START + "\u0436" * (199 - len(HOSTILE_NOTE_START) + 1) + "\U0001f44d\U0001f3fd!"
EXPECTED_TO = ("<b>\u0410\u043d\u043d\u0430</b>" + "\u044f" * 70)[:60]
EXPECTED_NOTE = (HOSTILE_NOTE_START[:-1] + "\u0436" * 200)[:199]


def ScenarioLinkCard(page, run):
    """The opening card of a link with hostile texts: each shown literally,
    cleaned and cut at its cap; the question waits for the card's button,
    whose click starts the sound; the note on the end card above "Play it
    again"."""
    WaitForCard(page)
    card = CardTexts(page)
    print("seen: card %r" % card)
    Check(card == {"title": "A New Year greeting", "names": "For %s \u2014 from Ivan" % EXPECTED_TO},
          "the card says %r" % card)
    # A key pressed on the card is the card's, not the scene's.
    page.key("f")
    page.wait_for_stage("question", 1, 60)
    time.sleep(0.5)
    Check(Notices(page) == [], "the question came over the opening card")
    OpenCard(page)
    Check(page.evaluate("!!(window.solvinter.audioContext)"), "the card's button made no audio context")
    StartWindowed(page)
    WaitForFrames(page, 10)
    Check("fps" not in page.stages(), "a key pressed on the opening card reached the scene")
    page.key("Escape")
    WaitForEndCard(page)
    note = page.evaluate("""(() => { const n = document.getElementById('end-note'),
        b = document.getElementById('play-again');
        return { text: n.textContent, above: n.getBoundingClientRect().bottom <= b.getBoundingClientRect().top,
                 shown: n.getClientRects().length > 0 }; })()""")
    print("seen: note %r" % note)
    Check(note == {"text": EXPECTED_NOTE, "above": True, "shown": True}, "the end card's note: %r, expected %r"
          % (note, EXPECTED_NOTE))
    Check(page.evaluate(MARKUP_FROM_TEXTS) == 0, "a text of the link became markup")
    Check(page.evaluate("window.pwned") is None, "a script of the link's texts ran")


# Fragments and the opening card's names line (None: no card, the question
# first).
LINK_CASES = [
    ("#to=Anna", "For Anna"),
    ("#from=%D0%98%D0%B2%D0%B0%D0%BD", "From \u0418\u0432\u0430\u043d"),
    ("#to=a+b%20c&from=%09d%0Ae%0D", "For a b c \u2014 from d e"),
    ("#note=Hi", ""),
    ("#to=" + "x" * 60 + "yz", "For " + "x" * 60),
    ("#to=%E0%A4%A&from=Bob", "For \ufffd%A \u2014 from Bob"),  # not UTF-8
    ("#to=%E2%80%AE%E2%81%A6&from=%00", None),  # nothing left
    ("#unrelated=1", None),
    ("", None),
]


def ScenarioLinkTexts(page, run):
    for number, (fragment, names) in enumerate(LINK_CASES):
        # Each case in a page of its own: the one before is gone once the
        # mark set in it is.
        page.evaluate("window.leaving = true")
        page.navigate("%s/index.html?stages&case=%d%s" % (run.serverUrl, number, fragment))
        page.wait_for("window.leaving === undefined && !!window.SolvinterPage", 15)
        if names is None:
            Check(not Shown(page, "#opening-card"), "%r: an opening card" % fragment)
            ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
            continue
        Check(Shown(page, "#opening-card"), "%r: no opening card" % fragment)
        card = CardTexts(page)
        Check(card["names"] == names, "%r: the card says %r, expected %r" % (fragment, card["names"], names))
        print("seen: %r gives %r" % (fragment, names))


def SetField(page, field, text):
    page.evaluate("""(() => { const f = document.getElementById(%s); f.value = %s;
        f.dispatchEvent(new Event('input', { bubbles: true })); })()""" % (Js(field), Js(text)))


MAKER = """(() => ({ open: document.getElementById('link-maker').open,
    names: document.getElementById('maker-preview-names').textContent,
    note: document.getElementById('maker-preview-note').textContent,
    link: document.getElementById('maker-link').value,
    status: document.getElementById('maker-status').textContent,
    linkSelected: document.activeElement === document.getElementById('maker-link')
        && document.activeElement.selectionStart === 0
        && document.activeElement.selectionEnd === document.activeElement.value.length,
    share: !document.getElementById('maker-share').hidden }))()"""

MADE_TO = "\u0410\u043d\u043d\u0430"
MADE_FROM = "\u0418\u0432\u0430\u043d \U0001f384"
MADE_NOTE = "\u0421 \u041d\u043e\u0432\u044b\u043c \u0433\u043e\u0434\u043e\u043c!\n<i>\u0414\u043e \u0432\u0441\u0442\u0440\u0435\u0447\u0438</i>"
MADE_NOTE_SHOWN = MADE_NOTE.replace("\n", " ")


def MakeLink(page):
    """Opens the maker from the small link under the canvas while the scene
    runs and fills it in; keys typed there never reach the program."""
    page.click_selector("button#send-small")
    page.wait_for("document.getElementById('link-maker').open", 5)
    page.key("f")
    WaitForFrames(page, 10)
    Check("fps" not in page.stages(), "a key typed in the link maker reached the program")
    Check(page.evaluate(MAKER)["names"] == "For f", "the preview does not follow the typing")
    SetField(page, "maker-to", MADE_TO)
    SetField(page, "maker-from", MADE_FROM)
    SetField(page, "maker-note", MADE_NOTE)
    maker = page.evaluate(MAKER)
    print("seen: maker %r" % maker)
    Check(maker["names"] == "For %s \u2014 from %s" % (MADE_TO, MADE_FROM) and maker["note"] == MADE_NOTE_SHOWN,
          "the preview says %r" % maker)
    Check(maker["link"].startswith(PageAddress(page) + "#to="), "the link %r is not the page's own" % maker["link"])
    return maker


def PageAddress(page):
    return page.evaluate("location.href.replace(/#.*$/, '')")


def OpenMadeLink(run, link):
    """The made link opened in a new tab, as its recipient would: the card,
    the greeting, and the note at its end."""
    page = run.browser.new_page(1024, 768, CSP_WATCH)
    page.navigate(link)
    WaitForCard(page)
    card = CardTexts(page)
    Check(card["names"] == "For %s \u2014 from %s" % (MADE_TO, MADE_FROM), "the made link's card says %r" % card)
    OpenCard(page)
    StartWindowed(page)
    page.key("Escape")
    WaitForEndCard(page)
    note = page.evaluate("document.getElementById('end-note').textContent")
    Check(note == MADE_NOTE_SHOWN, "the made link's note is %r" % note)
    Check(page.evaluate(MARKUP_FROM_TEXTS) == 0, "a text of the made link became markup")
    CheckNoViolations(page)
    print("seen: the made link opens with the same texts")


def ScenarioLinkMaker(page, run):
    StartWindowed(page)
    maker = MakeLink(page)
    allowed = page.allow_clipboard(run.serverUrl)
    page.click_selector("button#maker-copy")
    maker = page.wait_for("(%s.status !== '') && %s" % (MAKER, MAKER), 5)
    print("seen: after Copy link %r" % maker["status"])
    if allowed:
        Check(maker["status"] == "The link is copied: paste it into a message.", "copying said %r" % maker["status"])
        copied = page.evaluate("navigator.clipboard.readText()")
        Check(copied == maker["link"], "the clipboard holds %r, not the link %r" % (copied, maker["link"]))
    elif maker["status"] != "The link is copied: paste it into a message.":
        Check(maker["linkSelected"], "the clipboard was refused and the link is not selected")
    page.click_selector("button#maker-close")
    page.wait_for("!document.getElementById('link-maker').open", 5)
    OpenMadeLink(run, maker["link"])


def ScenarioLinkMakerRefused(page, run):
    """From the end card, in a browser that refuses the clipboard and has a
    share sheet: the link is left selected, and Share gives the link."""
    StartWindowed(page)
    page.key("Escape")
    WaitForEndCard(page)
    page.click_selector("button#send-greeting")
    page.wait_for("document.getElementById('link-maker').open", 5)
    SetField(page, "maker-to", MADE_TO)
    SetField(page, "maker-from", MADE_FROM)
    SetField(page, "maker-note", MADE_NOTE)
    page.click_selector("button#maker-copy")
    maker = page.wait_for("(%s.status !== '') && %s" % (MAKER, MAKER), 5)
    Check(maker["linkSelected"] and maker["status"] == "Copy the selected link and paste it into a message.",
          "the refused clipboard left %r" % maker)
    Check(maker["share"], "no Share button where the browser can share")
    page.click_selector("button#maker-share")
    shared = page.wait_for("window.sharedGreeting", 5)
    Check(shared.get("url") == maker["link"], "Share gave %r, not the link %r" % (shared, maker["link"]))
    print("seen: refused clipboard: link selected; shared %r" % shared)
    OpenMadeLink(run, maker["link"])


PREVIEW_TAGS = """(async () => {
    const html = await (await fetch('index.html', { cache: 'no-store' })).text();
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const tags = {};
    for (const m of doc.querySelectorAll('meta[property], meta[name], meta[http-equiv]'))
        tags[m.getAttribute('property') || m.getAttribute('name') || m.getAttribute('http-equiv')] = m.content;
    const inline = doc.querySelectorAll('script:not([src]), style, [style]').length
        + [...doc.querySelectorAll('*')].filter(e => [...e.attributes].some(a => a.name.startsWith('on'))).length;
    const icons = [...doc.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')]
        .map(l => [l.getAttribute('href'), l.getAttribute('sizes')]);
    return { tags: tags, inline: inline, icons: icons,
             manifest: (doc.querySelector('link[rel="manifest"]') || { getAttribute: () => null }).getAttribute('href'),
             cspFirst: doc.head.querySelector('meta:not([charset])') === doc.head.querySelector('meta[http-equiv]') };
})()"""

PICTURE_SIZE = """(src => new Promise(resolve => { const i = new Image();
    i.onload = () => resolve([i.naturalWidth, i.naturalHeight]); i.onerror = () => resolve(null); i.src = src; }))"""


def ScenarioLinkTags(page, run):
    """What a messenger and a home screen read: the preview's tags and its
    picture, the icons, the manifest; the page's policy and nothing inline."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    found = page.evaluate(PREVIEW_TAGS)
    tags = found["tags"]
    print("seen: tags %r" % tags)
    for name, value in [("og:type", "website"), ("og:image", "preview.jpg"), ("og:image:width", "1200"),
                        ("og:image:height", "630"), ("twitter:card", "summary_large_image"),
                        ("twitter:image", "preview.jpg"), ("og:url", "./")]:
        Check(tags.get(name) == value, "%s is %r, expected %r" % (name, tags.get(name), value))
    for name in ("og:title", "og:description", "twitter:title", "twitter:description", "og:image:alt"):
        Check(tags.get(name), "no %s" % name)
    policy = [d.strip().split() for d in tags.get("Content-Security-Policy", "").split(";") if d.strip()]
    policy = {d[0]: d[1:] for d in policy}
    Check(policy.get("default-src") == ["'none'"] and policy.get("connect-src") == ["'self'"]
          and sorted(policy.get("script-src", [])) == ["'self'", "'wasm-unsafe-eval'"]
          and policy.get("style-src") == ["'self'"], "the page's policy is %r" % policy)
    Check(found["cspFirst"], "the policy is not the page's first tag after its character set")
    Check(found["inline"] == 0, "the page has %d inline scripts, styles or handlers" % found["inline"])
    size = page.evaluate("(%s)('preview.jpg')" % PICTURE_SIZE)
    Check(size == [1200, 630], "preview.jpg is %r, expected 1200 x 630" % size)
    for href, sizes in found["icons"] + [["favicon.ico", None]]:
        size = page.evaluate("(%s)(%s)" % (PICTURE_SIZE, Js(href)))
        Check(size and (sizes is None or "%dx%d" % tuple(size) == sizes), "icon %s is %r, declared %r"
              % (href, size, sizes))
    manifest = page.evaluate("fetch(%s).then(r => r.json())" % Js(found["manifest"]))
    print("seen: manifest %r" % manifest)
    Check(manifest.get("display") == "fullscreen" and manifest.get("orientation") == "landscape"
          and manifest.get("name") and manifest.get("background_color") and manifest.get("theme_color"),
          "the manifest is %r" % manifest)
    for icon in manifest.get("icons", []):
        size = page.evaluate("(%s)(%s)" % (PICTURE_SIZE, Js(icon["src"])))
        Check(size and (icon["sizes"] == "any" or "%dx%d" % tuple(size) == icon["sizes"]),
              "the manifest's icon %s is %r, declared %s" % (icon["src"], size, icon["sizes"]))
    if BROWSER == "chromium":
        parsed = page.send("Page.getAppManifest")
        Check(not parsed.get("errors"), "Chromium finds faults in the manifest: %r" % parsed.get("errors"))


# ---------------------------------------------------------------------------
# A phone's screen

TOUCH_SIZE = 44  # CSS pixels, both ways, for every button

FITS = """(selector => {
    const root = document.querySelector(selector);
    const wide = document.documentElement.scrollWidth > window.innerWidth;
    const r = root.getBoundingClientRect();
    const buttons = [...root.querySelectorAll('button')].filter(b => b.getClientRects().length > 0);
    const small = buttons.map(b => [b.textContent, Math.round(b.getBoundingClientRect().width),
                                    Math.round(b.getBoundingClientRect().height)])
        .filter(b => b[1] < %d || b[2] < %d);
    // A button scrolled out of view, or under something else, is not found
    // where it is drawn.
    const hidden = buttons.filter(b => { const q = b.getBoundingClientRect();
        const at = document.elementFromPoint(q.x + q.width / 2, q.y + q.height / 2);
        return !at || !b.contains(at); }).map(b => b.textContent);
    return { wide: wide, left: Math.round(r.left), right: Math.round(r.right), top: Math.round(r.top),
             bottom: Math.round(r.bottom), small: small, hidden: hidden,
             width: window.innerWidth, height: window.innerHeight };
})""" % (TOUCH_SIZE, TOUCH_SIZE)


def ExpectFits(page, run, selector, name, inView=True):
    """The part fits the screen's width with nothing to scroll sideways, in
    view where it has to be, and each of its buttons is large enough to
    touch; a screenshot of it is left."""
    fit = page.evaluate("(%s)(%s)" % (FITS, Js(selector)))
    print("seen: %s %s: %r" % (run.scenario, name, fit))
    Check(not fit["wide"], "%s: the page scrolls sideways" % name)
    Check(fit["left"] >= 0 and fit["right"] <= fit["width"], "%s runs off the screen's sides: %r" % (name, fit))
    if inView:
        Check(fit["top"] >= 0 and fit["bottom"] <= fit["height"], "%s is not all in view: %r" % (name, fit))
        Check(not fit["hidden"], "%s: buttons out of view or covered: %r" % (name, fit["hidden"]))
    Check(not fit["small"], "%s: buttons smaller than %d x %d: %r" % (name, TOUCH_SIZE, TOUCH_SIZE, fit["small"]))
    with open(os.path.join(run.outputDir, "%s_%s_%s.png" % (PREFIX, run.scenario, name)), "wb") as f:
        f.write(page.screenshot())


BUFFER = """(() => { const c = document.querySelector('canvas#scene'), r = c.getBoundingClientRect();
    const gl = c.getContext('webgl');
    return { buffer: [c.width, c.height], shown: [r.width * devicePixelRatio, r.height * devicePixelRatio],
             viewport: gl ? [...gl.getParameter(gl.VIEWPORT)] : null }; })()"""


def ScenarioPhone(page, run):
    page.enable_touch()
    WaitForCard(page)
    ExpectFits(page, run, "#opening-card", "card")
    OpenCard(page)
    page.wait_for("document.querySelector('dialog.notice') !== null", 60)
    ExpectFits(page, run, "dialog.notice", "question")
    StartWindowed(page)
    # The drawing buffer at the canvas's displayed size in device pixels,
    # and the program drawing to all of it.
    sizes = page.wait_for("""(() => { const s = %s;
        return Math.abs(s.buffer[0] - s.shown[0]) <= 1 && Math.abs(s.buffer[1] - s.shown[1]) <= 1
            && s.viewport && s.viewport[2] === s.buffer[0] && s.viewport[3] === s.buffer[1] && s; })()"""
                          % BUFFER, 10)
    print("measured: canvas shown at %.0f x %.0f device pixels, buffer %r, viewport %r"
          % (sizes["shown"][0], sizes["shown"][1], sizes["buffer"], sizes["viewport"]))
    WaitForFrames(page, 20)
    portrait = page.evaluate("innerHeight > innerWidth")
    Check(Shown(page, "#turn-hint") == portrait, "the hint to turn the phone %s" %
          ("is missing upright" if portrait else "shows on its side"))
    ExpectFits(page, run, "#page", "scene", inView=False)
    ExpectFits(page, run, "#under-stage", "under")
    page.click_selector("button#send-small")
    page.wait_for("document.getElementById('link-maker').open", 5)
    ExpectFits(page, run, "#link-maker", "maker")
    page.click_selector("button#maker-close")
    page.key("Escape")
    WaitForEndCard(page)
    ExpectFits(page, run, "#end-card", "end")
# Context loss, as a phone causes it, through WEBGL_lose_context on the
# scene's canvas (kept as window.lostCanvas, and its extension as
# window.loseContext, to give the context back).
LOSE_CONTEXT = """(() => { const c = document.querySelector('canvas#scene');
    const e = c.getContext('webgl').getExtension('WEBGL_lose_context');
    window.lostCanvas = c; window.loseContext = e; e.loseContext(); return true; })()"""
RESTORE_CONTEXT = "(() => { window.loseContext.restoreContext(); return true; })()"
# How long the page waits for a lost context before the greeting ends.
CONTEXT_PATIENCE = 10


def LoseContextMidScene(page):
    """Loses the context once the scene runs; checks that the frames stop,
    that the music goes on and that no notice comes. Returns when it was
    lost (time.monotonic)."""
    Listen(page)
    ExpectAudible(page)
    lostAt = time.monotonic()
    page.evaluate(LOSE_CONTEXT)
    page.wait_for("window.lostCanvas.getContext('webgl').isContextLost()", 5)
    time.sleep(0.5)  # the page hears of it at the next frame
    frames = Frames(page)
    time.sleep(1.5)
    Check(Frames(page) == frames, "%d frames drawn into a lost context" % (Frames(page) - frames))
    ExpectAudible(page)
    Check(Notices(page) == [], "a notice for a lost context: %s" % Notices(page))
    return lostAt


def RestoreContext(page):
    """Gives the context back and waits for the window's new set-up and its
    frames; no notice may come of it."""
    setups = page.stages().count("setup")
    page.evaluate(RESTORE_CONTEXT)
    page.wait_for_stage("setup", setups + 1, 30)
    WaitForFrames(page, 20, 30)
    Check(Notices(page) == [], "a notice after the context came back: %s" % Notices(page))


def ScenarioContextRestored(page, run):
    """Lost mid-scene and given back: the window is built again in its mode,
    as after Enter, the scene draws again, without a notice."""
    StartWindowed(page)
    LoseContextMidScene(page)
    RestoreContext(page)
    ExpectStagesInOrder(page, ["restore", "context", "bar 0", "bar 1", "setup", "frame"])
    Check("enter" not in page.stages(), "the restore went through Enter")
    Check(page.evaluate("document.fullscreenElement === null"), "the restored window is not in the page")
    Check(not page.evaluate("document.querySelector('canvas#scene').getContext('webgl').isContextLost()"),
          "the scene's canvas has a lost context")
    ExpectAudible(page)
    # The scene is drawn again: the canvas is not one colour.
    x, y, width, height = CanvasBox(page)
    shot = os.path.join(run.outputDir, "%s_context_restored.png" % PREFIX)
    with open(shot, "wb") as f:
        f.write(page.screenshot())
    spread = subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-format",
                             "%[fx:standard_deviation]", "info:"], stdout=subprocess.PIPE, check=True,
                            universal_newlines=True).stdout
    Check(float(spread) > 0.05, "the restored scene is blank (spread %s, %s)" % (spread, shot))


def ScenarioContextRestoredFullScreen(page, run):
    """Given back in full screen: the window comes back in full screen,
    though the browser grants full screen only after a key or a tap."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    Answer(page, "Yes")
    page.wait_for_stage("frame", 1, 60)
    page.wait_for("document.fullscreenElement !== null", 10)
    time.sleep(6)  # the answer's user activation has run out
    LoseContextMidScene(page)
    RestoreContext(page)
    Check(page.evaluate("document.fullscreenElement !== null"), "the restored window left full screen")


def ScenarioContextLostForGood(page, run):
    """Never given back: the greeting ends with the end card once the page
    has waited long enough, and the music stops."""
    StartWindowed(page)
    lostAt = LoseContextMidScene(page)
    page.wait_for("window.solvinter && window.solvinter.ended === true", CONTEXT_PATIENCE + 10)
    waited = time.monotonic() - lostAt
    print("measured: the end card %.1f s after the loss" % waited)
    Check(waited >= CONTEXT_PATIENCE - 1, "the greeting ended %.1f s after the loss" % waited)
    WaitForEndCard(page)
    status = page.evaluate("window.solvinter.exitStatus")
    Check(status == 0, "exit status %r after a lost context, expected 0" % status)
    ExpectSilent(page, 2)


def ScenarioContextLostWhileHidden(page, run):
    """Lost as a phone loses it, with the tab in the background: the wait
    for it counts only once the tab is in front again."""
    StartWindowed(page)
    LoseContextMidScene(page)
    other = page.browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
    page.browser.send("Target.activateTarget", {"targetId": other})
    page.wait_for("document.hidden", 5)
    time.sleep(CONTEXT_PATIENCE + 2)
    Check(not page.evaluate("window.solvinter.ended"), "the greeting ended while its tab was in the background")
    page.browser.send("Target.activateTarget", {"targetId": page.target})
    page.wait_for("!document.hidden", 5)
    RestoreContext(page)


def ScenarioEarlyContextLost(page, run):
    """The context the page makes while the question waits is taken away
    before the answer: the window makes one of its own."""
    ExpectNotice(page, "FullScreen?", "Fullscreen?", ["Yes", "No"])
    page.wait_for("window.webglContexts.length > 0", 10)
    page.evaluate("window.webglContexts[0].getExtension('WEBGL_lose_context').loseContext()")
    page.wait_for("window.webglContexts[0].isContextLost()", 5)
    Answer(page, "No")
    page.wait_for_stage("frame", 1, 60)
    ExpectSceneRuns(page)


# Growth over Enter: what 30 switches may add to the renderer's resident
# memory and to the page's script heap once collected, after twelve switches
# that warm both modes up (the engine's compiled code and caches settle over
# the first few: after four, a loaded machine still saw them add 0.1 MB).
ENTER_PRESSES = 30
WARM_UP_PRESSES = 12
RENDERER_GROWTH_MB = 15
HEAP_GROWTH_MB = 0.1


def RendererRssMb(browser):
    """The resident memory of the browser's largest renderer process, in MB
    (the page's; the others hold blank tabs)."""
    parents, rss = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open("/proc/%s/status" % entry) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        rss[int(entry)] = int(line.split()[1]) / 1024.0
        except (OSError, IndexError, ValueError):
            continue

    def OfBrowser(pid):
        while pid > 1:
            if pid == browser.process.pid:
                return True
            pid = parents.get(pid, 0)
        return False

    return max([size for pid, size in rss.items() if OfBrowser(pid)] or [0])


def HeapAfterCollectionMb(page):
    """The page's script heap once collected; the console's kept entries
    (a stage line a frame) go first, as they are the test's, not the page's,
    and so do the browser's timings of the page's fetches (four a switch, as
    each window reads its files again), which the browser keeps up to a fixed
    count of its own."""
    page.send("Runtime.discardConsoleEntries")
    page.evaluate("performance.clearResourceTimings()")
    for _ in range(3):
        page.send("HeapProfiler.collectGarbage")
    return page.send("Runtime.getHeapUsage")["usedSize"] / (1024.0 * 1024.0)


def PressEnter(page, switches):
    page.key("Enter")
    WaitForSwitch(page, switches, switches % 2 == 1)


def ScenarioEnterGrowth(page, run):
    StartWindowed(page)
    page.send("HeapProfiler.enable")
    switches = 0
    for _ in range(WARM_UP_PRESSES):
        switches += 1
        PressEnter(page, switches)
    time.sleep(1)
    rssBefore, heapBefore = RendererRssMb(page.browser), HeapAfterCollectionMb(page)
    for _ in range(ENTER_PRESSES):
        switches += 1
        PressEnter(page, switches)
    time.sleep(1)
    rssAfter, heapAfter = RendererRssMb(page.browser), HeapAfterCollectionMb(page)
    print("measured: %d Enter presses: renderer %.1f -> %.1f MB (%+.1f), script heap after collection "
          "%.3f -> %.3f MB (%+.3f)" % (ENTER_PRESSES, rssBefore, rssAfter, rssAfter - rssBefore,
                                        heapBefore, heapAfter, heapAfter - heapBefore))
    Check(rssAfter - rssBefore <= RENDERER_GROWTH_MB,
          "the renderer grew by %.1f MB over %d Enter presses" % (rssAfter - rssBefore, ENTER_PRESSES))
    Check(heapAfter - heapBefore <= HEAP_GROWTH_MB,
          "the script heap grew by %.3f MB over %d Enter presses" % (heapAfter - heapBefore, ENTER_PRESSES))


def WithoutFile(name):
    def Damage(site):
        os.remove(os.path.join(site, name))
    return Damage


def WithoutFolder(name):
    def Damage(site):
        shutil.rmtree(os.path.join(site, name))
    return Damage


def Garbage(name):
    """The file's bytes are no picture at all."""
    def Damage(site):
        with open(os.path.join(site, name), "wb") as f:
            f.write(b"not a picture\n" * 512)
    return Damage


def Truncate(name):
    """The file ends halfway through its picture data, as a download cut
    short: the Linux program refuses it (any decoder warning fails a picture)
    where a browser's decoder would show the half it has."""
    def Damage(site):
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(data[:len(data) // 2])
    return Damage


NO_WEB_AUDIO = "delete window.AudioContext; delete window.webkitAudioContext;"
# An audio context at a rate of its own, whatever the page asks for.
OTHER_AUDIO_RATE = 48000
OTHER_RATE_AUDIO = """(() => {
    const Context = window.AudioContext;
    window.AudioContext = function (options) {
        return new Context(Object.assign({}, options, { sampleRate: %d }));
    };
})();""" % OTHER_AUDIO_RATE
# Every page notes each breach of its Content-Security-Policy.
CSP_WATCH = """window.cspViolations = [];
document.addEventListener('securitypolicyviolation', function (e) {
    window.cspViolations.push(e.violatedDirective + ' ' + e.blockedURI);
});
"""
# A screen that refuses to turn, as desktop browsers' do, and notes what it
# was asked for.
REFUSED_ORIENTATION = """window.orientationLocks = [];
if (screen.orientation) screen.orientation.lock = function (orientation) {
    window.orientationLocks.push(orientation);
    return Promise.reject(new DOMException('refused', 'NotSupportedError'));
};
"""
# A clipboard that refuses, and a share sheet that keeps what it was given.
REFUSING_CLIPBOARD = """Object.defineProperty(navigator, 'clipboard', { configurable: true, value: {
    writeText: function () { return Promise.reject(new DOMException('refused', 'NotAllowedError')); } } });
navigator.share = function (data) { window.sharedGreeting = { url: data.url, title: data.title };
    return Promise.resolve(); };
"""


def CheckNoViolations(page):
    violations = page.evaluate("window.cspViolations")
    Check(violations == [], "the page breached its Content-Security-Policy: %r" % violations)


# Every WebGL context the page makes, as window.webglContexts.
KEEP_WEBGL_CONTEXTS = """(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    window.webglContexts = [];
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        const context = getContext.call(this, kind, ...rest);
        if (/webgl/.test(kind) && context && !window.webglContexts.includes(context))
            window.webglContexts.push(context);
        return context;
    };
})();"""
NO_WEBGL = """(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
    };
})();"""

# name: (run, damage to a copy of the site, init script, failed loads the
# page may log: the file a damaged site lacks)
SCENARIOS = {
    "question": (ScenarioQuestion, None, None, []),
    "scene": (ScenarioScene, None, None, []),
    "frame-rate": (ScenarioFrameRate, None, None, []),
    "full-screen": (ScenarioFullScreen, None, REFUSED_ORIENTATION, []),
    "end-card": (ScenarioEndCard, None, None, []),
    "no-background": (ScenarioDamagedPicture, WithoutFile("data/fon.jpg"), None, ["data/fon.jpg"]),
    "garbage-background": (ScenarioDamagedPicture, Garbage("data/fon.jpg"), None, []),
    "truncated-background": (ScenarioDamagedPicture, Truncate("data/fon.jpg"), None, []),
    "no-music": (ScenarioNoMusic, WithoutFile("data/Cristmas.ogg"), None, ["data/Cristmas.ogg"]),
    "no-data": (ScenarioNoData, WithoutFolder("data"), None,
                ["data/fon.jpg", "data/snow.jpg", "data/Cristmas.ogg"]),
    "audio": (ScenarioAudio, None, None, []),
    "audio-other-rate": (ScenarioAudioOtherRate, None, OTHER_RATE_AUDIO, []),
    "no-web-audio": (ScenarioNoWebAudio, None, NO_WEB_AUDIO, []),
    "no-webgl": (ScenarioNoWebGl, None, NO_WEBGL, []),
    "double-tap": (ScenarioDoubleTap, None, None, []),
    "link-card": (ScenarioLinkCard, None, None, []),
    "link-texts": (ScenarioLinkTexts, None, None, []),
    "link-maker": (ScenarioLinkMaker, None, None, []),
    "link-maker-refused": (ScenarioLinkMakerRefused, None, REFUSING_CLIPBOARD, []),
    "link-tags": (ScenarioLinkTags, None, None, []),
    "phone-portrait": (ScenarioPhone, None, None, []),
    "phone-landscape": (ScenarioPhone, None, None, []),
    "enter-growth": (ScenarioEnterGrowth, None, None, []),
    "context-restored": (ScenarioContextRestored, None, None, []),
    "context-restored-full-screen": (ScenarioContextRestoredFullScreen, None, None, []),
    "context-lost-for-good": (ScenarioContextLostForGood, None, None, []),
    "context-lost-while-hidden": (ScenarioContextLostWhileHidden, None, None, []),
    "early-context-lost": (ScenarioEarlyContextLost, None, KEEP_WEBGL_CONTEXTS, []),
}

# The address after the page's, and the screen, of the scenarios that need
# their own: (width, height, device pixels to the CSS pixel, a phone's).
ADDRESSES = {
    "link-card": Fragment(to=HOSTILE_TO, **{"from": HOSTILE_FROM}, note=HOSTILE_NOTE),
    "phone-portrait": Fragment(to="Anna", **{"from": "Ivan"}, note="Happy New Year!"),
    "phone-landscape": Fragment(to="Anna", **{"from": "Ivan"}, note="Happy New Year!"),
}
SCREENS = {
    "phone-portrait": (390, 844, 3, True),
    "phone-landscape": (844, 390, 3, True),
}


def UnexpectedErrors(page, missing):
    """Console errors and exceptions, less the failed load of a file the
    scenario removed from the site."""
    errors = []
    for text in page.errors():
        if any(text.startswith("Failed to load resource") and text.endswith("/%s>" % name) for name in missing):
            continue
        errors.append(text)
    return errors


def Runs(names):
    """The names with each run of one name shown once with its count."""
    runs = []
    for name in names:
        if runs and runs[-1][0] == name:
            runs[-1][1] += 1
        else:
            runs.append([name, 1])
    return [name if count == 1 else "%s x%d" % (name, count) for name, count in runs]


def StageLine(entry):
    parts = entry[1].split(" ", 2)
    return entry[0] == "log" and len(parts) == 3 and parts[0].isdigit()


class Run:
    pass


def ReportPage(page):
    """For a failure report: the page's stages, its console less the stage
    log, and its uncaught exceptions."""
    print("--- stages: %s" % " | ".join(Runs(page.stages())))
    print("--- console, less the stage log:")
    for kind, text in [entry for entry in page.console if not StageLine(entry)][-40:]:
        print("  %s: %s" % (kind, text))
    for text in page.exceptions:
        print("  exception: %s" % text)


def Main(argv):
    if len(argv) < 4 or argv[1] not in SCENARIOS:
        print(__doc__ + "scenarios: " + " ".join(SCENARIOS), file=sys.stderr)
        return 2
    scenario, site, outputDir = argv[1], argv[2], argv[3]
    if not os.path.isfile(os.path.join(site, "index.html")):
        print("SKIP: no site at %s: build it with scripts/build-web.sh" % site)
        return 77
    for tool in BROWSER_TOOLS + ["convert"]:
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/install-deps.sh --test)" % tool)
            return 77
    run, damage, initScript, missing = SCENARIOS[scenario]
    settings = Run()
    settings.outputDir = outputDir
    settings.linuxScene = os.path.abspath(argv[4]) if len(argv) > 4 else None
    settings.sourceDir = argv[5] if len(argv) > 5 else None
    os.makedirs(outputDir, exist_ok=True)
    settings.workDir = tempfile.mkdtemp(prefix="solvinter-browser-")
    started = time.monotonic()
    page = None
    try:
        if damage:
            copy = os.path.join(settings.workDir, "site")
            shutil.copytree(site, copy)
            damage(copy)
            site = copy
        with driver.StaticServer(site) as server, driver.Browser() as browser:
            settings.scenario, settings.serverUrl, settings.browser = scenario, server.url, browser
            width, height, scale, mobile = SCREENS.get(scenario, (1024, 768, 1, False))
            page = browser.new_page(width, height, CSP_WATCH + (initScript or ""), scale, mobile)
            page.navigate(server.url + "/index.html?stages" + ADDRESSES.get(scenario, ""))
            try:
                run(page, settings)
            except Exception:
                shot = os.path.join(outputDir, "%s_%s_failure.png" % (PREFIX, scenario))
                try:
                    with open(shot, "wb") as f:
                        f.write(page.screenshot())
                    print("--- screenshot: " + shot)
                except Exception:
                    pass
                raise
            time.sleep(0.5)  # a moment for a late error to arrive
            errors = UnexpectedErrors(page, missing)
            Check(not errors, "the page logged errors: %s" % errors)
            CheckNoViolations(page)
    except (Failure, devtools.DevToolsError) as failure:
        print("FAIL [%s]: %s" % (scenario, failure))
        if page:
            ReportPage(page)
        return 1
    finally:
        shutil.rmtree(settings.workDir, ignore_errors=True)
    print("PASS [%s] in %.1f s" % (scenario, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv))
