"""How evenly the page presents its scene frames on a slower processor:
frames per second and the 95th percentile of the intervals between presented
frames, with Chromium's CPU throttling at each rate given (4 and 6 stand for
mid-range and low-end phones), and the page's main-thread time per frame
(its tasks and, of them, its script: the program and WebGL's bindings), a
figure that other work on the machine inflates less than the intervals. With two sites (the page before and after a
change) their runs alternate in the same browser session, so the figures
stand side by side. Figures only; nothing passes or fails on a time.

usage: frame_pace.py [--rate R]... [--runs N] [--seconds S] SITE [SITE]
"""

import argparse
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import scenarios  # noqa: E402

# Seconds of the scene left to run before the intervals are taken.
SETTLE_SECONDS = 3

# The time of each presented frame, from the page's frame counter.
PRESENT_TIMES = """(() => {
    const hooks = (window.solvinter = window.solvinter || {});
    let presented = 0;
    window.presentTimes = [];
    Object.defineProperty(hooks, "framesPresented", {
        configurable: true,
        get() { return presented; },
        set(value) { presented = value; window.presentTimes.push(performance.now()); },
    });
})();"""


def OneRun(server, browser, rate, seconds):
    page = browser.new_page(1024, 768, PRESENT_TIMES)
    page.send("Emulation.setCPUThrottlingRate", {"rate": rate})
    page.navigate(server.url + "/index.html?stages")
    scenarios.StartWindowed(page)
    page.send("Performance.enable")
    time.sleep(SETTLE_SECONDS)
    start = page.evaluate("window.presentTimes.length")
    before = Metrics(page)
    time.sleep(seconds)
    after = Metrics(page)
    times = json.loads(page.evaluate("JSON.stringify(window.presentTimes.slice(%d))" % start))
    browser.send("Target.closeTarget", {"targetId": page.target})
    frames = len(times)
    task = (after["TaskDuration"] - before["TaskDuration"]) * 1000 / frames
    script = (after["ScriptDuration"] - before["ScriptDuration"]) * 1000 / frames
    intervals = sorted(b - a for a, b in zip(times, times[1:]))
    fps = (len(times) - 1) / ((times[-1] - times[0]) / 1000)
    p95 = intervals[min(len(intervals) - 1, int(len(intervals) * 0.95))]
    return fps, p95, intervals[-1], task, script


def Metrics(page):
    return {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}


def Main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rate", type=float, action="append")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("sites", nargs="+")
    args = parser.parse_args()
    rates = args.rate or [4]
    servers = [devtools.StaticServer(site) for site in args.sites]
    for server in servers:
        server.__enter__()
    try:
        with devtools.Browser() as browser:
            for rate in rates:
                figures = {site: [] for site in args.sites}
                for _ in range(args.runs):
                    for site, server in zip(args.sites, servers):
                        figures[site].append(OneRun(server, browser, rate, args.seconds))
                for site in args.sites:
                    runs = figures[site]
                    median = [statistics.median(r[k] for r in runs) for k in range(5)]
                    print("CPU x%g %s: %.1f fps, p95 interval %.1f ms, longest %.1f ms, main thread %.2f ms "
                          "a frame (script %.2f ms) (median of %d)" % tuple([rate, site] + median + [len(runs)]))
                    sys.stdout.flush()
    finally:
        for server in servers:
            server.__exit__(None, None, None)


if __name__ == "__main__":
    Main()
