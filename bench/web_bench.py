#!/usr/bin/env python3
"""The browser build's figures beside the native game's, measured in the same rounds.

    python3 bench/web_bench.py --site build-web/site --native build/garage-racer [--rounds 3]

Each round runs, on the same machine and one after the other (taking turns which goes first, so
that the load of a shared machine falls on both alike):

  browser   headless Chromium on its software WebGL 2 (SwiftShader), the animation frame not held
            to the display (--disable-frame-rate-limit --disable-gpu-vsync): the garage menu and
            an 8-car race (the race command's autopilot) at 1280x720, and on a phone's 412x915
            screen (2.625 device pixels per CSS pixel, which the page draws at 2);
  native    the game in a window of the same size under Xvfb on Mesa's software renderer
            (llvmpipe), --no-vsync.

Figures: frames/s (the mean over the run but its first 10 frames) and p99 frame time, from the
game's own --frame-stats; the time from opening the page to the first menu frame (the browser's
clock from the navigation) and, natively, from the process start (GR_REPORT_FIRST_FRAME); the
download (every file the page loads, gzip -9 as a server would send it); the peak memory (the
WebAssembly memory at the end of the run, which only grows, and the peak resident memory of the
browser's page and GPU processes; natively the process's peak resident memory). Each figure is the
median of its rounds. Nothing is downloaded; needs chromium, Xvfb, a browser build and a native one.
"""

import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))

from chromium import Chromium  # noqa: E402
from serve import Server  # noqa: E402

SCREENS = [("1280x720", 1280, 720, 1.0, False), ("412x915", 412, 915, 2.625, True)]
RACE = "race --track SceneRodnyeProstory --racers 8 --autopilot"
PAGE_FILES = ["index.html", "page.js", "page.css", "garage-racer.js", "garage-racer.wasm", "garage-racer.data",
              "garage-racer.svg", "manifest.webmanifest"]
STATS = re.compile(r"frame stats: (\d+) frames, mean ([\d.]+) ms \(([\d.]+) frames/s\).*p99 ([\d.]+) ms")
DRAWS = re.compile(r"per frame: ([\d.]+) draw calls")


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def peak_kb(pid):
    """A process's peak resident memory (VmHWM), kB, or 0."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def chromium_processes(root):
    """{kind: [pid]} of the browser's processes below `root` (renderer, gpu-process, ...), found
    through every process's parent (the kernel may not list children)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            parents.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(int(entry))
        except (OSError, ValueError):
            pass
    kinds = {}
    todo = [root]
    while todo:
        pid = todo.pop()
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                # Chromium rewrites its children's command lines as one blank-separated string.
                args = f.read().replace(b"\0", b" ").split()
        except OSError:
            continue
        kind = next((a.split(b"=", 1)[1].decode() for a in args if a.startswith(b"--type=")), "browser")
        kinds.setdefault(kind, []).append(pid)
        todo += parents.get(pid, [])
    return kinds


def browser_run(server, screen, args, frames):
    name, width, height, scale, phone = screen
    flags = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]
    with Chromium(width, height, extra_flags=flags) as b:
        if phone:
            b.emulate_phone(width, height, scale)
        else:
            b.emulate_screen(width, height)
        query = urllib.parse.urlencode({"args": "%s --frames %d --frame-stats" % (args, frames), "fullscreen": "no"})
        b.navigate(server.url + "index.html?" + query)
        # The size the canvas draws at, while it still draws (a stopped game lets it go).
        pixels = b.wait_for("window.grFirstFrameMs && canvas.width + 'x' + canvas.height", timeout=120,
                            what="the first frame")
        b.wait_for("window.grExitCode !== undefined", timeout=600, what="the run to end")
        text = "\n".join(t for _, t in b.console)
        m = STATS.search(text)
        if not m:
            raise RuntimeError("no frame stats from the browser (%s): %s" % (name, text[-500:]))
        out = {"fps": float(m.group(3)), "p99": float(m.group(4)),
               "first_ms": b.evaluate("window.grFirstFrameMs"),
               "wasm_mb": b.evaluate("HEAP8.length") / 2**20,
               "pixels": pixels}
        d = DRAWS.search(text)
        out["draws"] = float(d.group(1)) if d else None
        kinds = chromium_processes(b.proc.pid)
        out["page_mb"] = max((peak_kb(p) for p in kinds.get("renderer", [])), default=0) / 1024
        out["gpu_mb"] = max((peak_kb(p) for p in kinds.get("gpu-process", [])), default=0) / 1024
        return out


class Xvfb:
    def __enter__(self):
        for n in range(140, 200):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            self.proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % n):
                    self.display = ":%d" % n
                    return self
                time.sleep(0.1)
            self.proc.kill()
        raise RuntimeError("no Xvfb display could be started")

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()


def native_run(game, display, screen, args, frames):
    name, width, height, _, _ = screen
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", GR_REPORT_FIRST_FRAME="1",
               GR_SETTINGS=":memory:")
    env.pop("WAYLAND_DISPLAY", None)
    cmd = [game, *args.split(), "--frames", str(frames), "--size", "%dx%d" % (width, height), "--no-vsync",
           "--frame-stats"]
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        proc = subprocess.Popen(cmd, env=env, stdout=out, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)  # this child's own peak, not the browser's
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    m = STATS.search(stdout)
    if proc.returncode != 0 or not m:
        raise RuntimeError("native run failed (%s): %s %s" % (name, stdout[-300:], stderr[-300:]))
    first = re.search(r"first frame finished ([\d.]+) ms", stderr)
    d = DRAWS.search(stdout)
    return {"fps": float(m.group(3)), "p99": float(m.group(4)), "first_ms": float(first.group(1)) if first else None,
            "rss_mb": usage.ru_maxrss / 1024, "draws": float(d.group(1)) if d else None}


def download(site):
    raw = packed = 0
    rows = []
    for name in PAGE_FILES:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        z = len(gzip.compress(data, 9))
        rows.append((name, len(data), z))
        raw += len(data)
        packed += z
    return rows, raw, packed


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "garage-racer"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=600)
    o = parser.parse_args()
    server = Server(o.site).start()
    results = {}
    with Xvfb() as x:
        for r in range(o.rounds):
            for screen in SCREENS:
                for what, args in (("menu", ""), ("race", RACE)):
                    runs = [("browser", lambda: browser_run(server, screen, args, o.frames)),
                            ("native", lambda: native_run(o.native, x.display, screen, args, o.frames))]
                    if r % 2:
                        runs.reverse()
                    for kind, run in runs:
                        figures = run()
                        log("round %d %-8s %-7s %-4s %s" % (r + 1, screen[0], kind, what, figures))
                        for k, v in figures.items():
                            results.setdefault((screen[0], what, kind, k), []).append(v)

    def fig(screen, what, kind, key, fmt="%.0f"):
        v = results.get((screen, what, kind, key))
        if v and isinstance(v[0], str):
            return v[0]
        m = median(v or [])
        return "-" if m is None else fmt % m

    print("| screen | scene | browser frames/s | native frames/s | browser p99 ms | native p99 ms | draws |")
    print("|---|---|---|---|---|---|---|")
    for screen, *_ in SCREENS:
        for what in ("menu", "race"):
            print("| %s (drawn %s) | %s | %s | %s | %s | %s | %s |" % (
                screen, fig(screen, what, "browser", "pixels"), "garage menu" if what == "menu" else "8-car race",
                fig(screen, what, "browser", "fps", "%.1f"), fig(screen, what, "native", "fps", "%.1f"),
                fig(screen, what, "browser", "p99", "%.1f"), fig(screen, what, "native", "p99", "%.1f"),
                fig(screen, what, "browser", "draws", "%.0f")))
    print()
    print("| screen | first menu frame, browser (from opening the page) | native (from the process start) |")
    print("|---|---|---|")
    for screen, *_ in SCREENS:
        print("| %s | %s ms | %s ms |" % (screen, fig(screen, "menu", "browser", "first_ms"),
                                          fig(screen, "menu", "native", "first_ms")))
    print()
    print("| screen | scene | WebAssembly memory MB | page process peak MB | GPU process peak MB | native peak MB |")
    print("|---|---|---|---|---|---|")
    for screen, *_ in SCREENS:
        for what in ("menu", "race"):
            print("| %s | %s | %s | %s | %s | %s |" % (
                screen, what, fig(screen, what, "browser", "wasm_mb"), fig(screen, what, "browser", "page_mb"),
                fig(screen, what, "browser", "gpu_mb"), fig(screen, what, "native", "rss_mb")))
    print()
    rows, raw, packed = download(o.site)
    print("| file | bytes | gzip -9 |")
    print("|---|---|---|")
    for name, size, z in rows:
        print("| %s | %d | %d |" % (name, size, z))
    print("| all | %d (%.2f MB) | %d (%.2f MB) |" % (raw, raw / 2**20, packed, packed / 2**20))
    server.shutdown()


if __name__ == "__main__":
    main()
