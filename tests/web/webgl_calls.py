"""How much WebGL one scene frame of the page costs: every WebGL context the
page makes is wrapped so that each call of a method on it is counted, and
the counts are taken between two presented frames, once the scene has run
for a while. The counts follow from the program alone (no timing enters
them), so the test holds them to fixed bounds: a phone's browser pays for
every call in its graphics process, and for every draw most of all.

usage: webgl_calls.py SITE OUTPUT_DIR
Prints the calls, draws and bytes given to bufferData per frame, and the
calls by method of the frame that made the most; leaves the counted frames'
tallies in OUTPUT_DIR/webgl_calls.json. Exit status 77 (skipped)
when the site is not built or Chromium is not installed.
"""

import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import scenarios  # noqa: E402

# What one frame of the scene may cost at most.
MAX_CALLS_PER_FRAME = 400
MAX_DRAWS_PER_FRAME = 40
# Frames left to the start (the loading bar, first uses of each program)
# before the frames that are counted, and how many are counted.
SETTLE_FRAMES = 30
COUNTED_FRAMES = 20

# Wraps each WebGL context's methods on the object itself (the program's GL
# code calls them on it), and keeps one tally per presented frame: the page
# counts a frame in window.solvinter.framesPresented as it shows it, and the
# setter here closes the tally of the frame that ends there.
COUNTING = """(() => {
    const frames = [];
    let tally = {calls: 0, draws: 0, bufferBytes: 0, byMethod: {}};
    let presented = 0;
    const hooks = (window.solvinter = window.solvinter || {});
    Object.defineProperty(hooks, "framesPresented", {
        configurable: true,
        get() { return presented; },
        set(value) {
            if (value > presented) {
                frames.push(tally);
                tally = {calls: 0, draws: 0, bufferBytes: 0, byMethod: {}};
            }
            presented = value;
        },
    });
    window.webglFrames = frames;
    const draws = new Set(["drawArrays", "drawElements"]);
    const wrapped = new WeakSet();
    function Wrap(gl) {
        if (!gl || wrapped.has(gl)) return gl;
        wrapped.add(gl);
        for (const name in gl) {
            const method = gl[name];
            if (typeof method !== "function") continue;
            gl[name] = function (...args) {
                tally.calls++;
                tally.byMethod[name] = (tally.byMethod[name] || 0) + 1;
                if (draws.has(name)) tally.draws++;
                if (name === "bufferData" && args[1] && args[1].byteLength !== undefined) {
                    tally.bufferBytes += args[1].byteLength;
                }
                return method.apply(gl, args);
            };
        }
        return gl;
    }
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        const context = getContext.call(this, kind, ...rest);
        return /webgl/.test(kind) ? Wrap(context) : context;
    };
})();"""


def Main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, outputDir = argv[1], argv[2]
    if not os.path.isfile(os.path.join(site, "index.html")):
        print("SKIP: no site at %s: build it with scripts/build-web.sh" % site)
        return 77
    if not shutil.which("chromium"):
        print("SKIP: chromium is not installed (scripts/install-deps.sh --test)")
        return 77
    os.makedirs(outputDir, exist_ok=True)
    with devtools.StaticServer(site) as server, devtools.Browser() as browser:
        page = browser.new_page(1024, 768, COUNTING)
        page.navigate(server.url + "/index.html?stages")
        scenarios.StartWindowed(page)
        first = page.evaluate("window.webglFrames.length") + SETTLE_FRAMES
        page.wait_for("window.webglFrames.length >= %d" % (first + COUNTED_FRAMES), 120)
        frames = json.loads(page.evaluate("JSON.stringify(window.webglFrames.slice(%d, %d))"
                                          % (first, first + COUNTED_FRAMES)))
        errors = page.errors()
    with open(os.path.join(outputDir, "webgl_calls.json"), "w") as f:
        json.dump(frames, f, indent=1)
    calls = [f["calls"] for f in frames]
    draws = [f["draws"] for f in frames]
    bufferBytes = [f["bufferBytes"] for f in frames]
    print("measured: WebGL calls per scene frame: %d to %d" % (min(calls), max(calls)))
    print("measured: draws per scene frame: %d to %d" % (min(draws), max(draws)))
    print("measured: bufferData bytes per scene frame: %d to %d" % (min(bufferBytes), max(bufferBytes)))
    busiest = max(frames, key=lambda f: f["calls"])
    for name, count in sorted(busiest["byMethod"].items(), key=lambda item: -item[1]):
        print("  %6d %s" % (count, name))
    failures = []
    if errors:
        failures.append("the page logged errors: %s" % errors)
    if max(calls) > MAX_CALLS_PER_FRAME:
        failures.append("%d WebGL calls in a frame, at most %d wanted" % (max(calls), MAX_CALLS_PER_FRAME))
    if max(draws) > MAX_DRAWS_PER_FRAME:
        failures.append("%d draws in a frame, at most %d wanted" % (max(draws), MAX_DRAWS_PER_FRAME))
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv))
