#!/usr/bin/env python3
"""Measures this build against an earlier commit, side by side, and prints the ratio of each figure.

    python3 bench/compare.py --base 75f176f              # build/ against a build of 75f176f
    python3 bench/compare.py --base HEAD~3 --rounds 5 --quick

The earlier commit is checked out in a temporary git worktree and built there (as this tree's build
is configured, no tests). Then, round after round, the same runs are made with both builds, taking
turns which goes first, so that the load of a shared machine falls on both alike; each figure is the median
of its rounds. The runs:

  race_bench      whole 3-lap races with 8 cars on every track (BM_HeadlessRace: times real
                  time, CPU per car per simulated second) and the 8- and 21-car frame parts;
  physics_bench   the physics step on a flat world;
  startup_bench   the first menu frame headless and in a window, the peak memory of a race;
  race command    a 16-car race on a fixed two simulated minutes, headless;
  window          an 8-car race and the garage menu in a 1280x720 window under Xvfb on the
                  software renderer (frames/s, p99, draw calls, resident memory).

Nothing is downloaded. Needs git, cmake, ninja, Xvfb. Figures where a build prints nothing (an
older build without a figure) show as "-".
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = ["garage-racer", "race_bench", "physics_bench", "startup_bench"]


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def run(cmd, env=None, cwd=None, timeout=1800):
    """Runs a command; returns (exit code, stdout, stderr, wall seconds)."""
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=cwd, text=True)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
    return p.returncode, out, err, time.monotonic() - t0


def build_type(out):
    """The build type of an existing build folder, else Release (what tools/setup.sh makes)."""
    try:
        with open(os.path.join(out, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "Release"
    except OSError:
        pass
    return "Release"


def build(src, out, jobs, type_):
    if not os.path.exists(os.path.join(out, "build.ninja")) or build_type(out) != type_:
        subprocess.check_call(["cmake", "-S", src, "-B", out, "-G", "Ninja", f"-DCMAKE_BUILD_TYPE={type_}",
                               "-DGR_BUILD_TESTS=OFF"], stdout=subprocess.DEVNULL)
    subprocess.check_call(["cmake", "--build", out, "-j", str(jobs), "--target"] + TARGETS, stdout=subprocess.DEVNULL)


class Xvfb:
    def __init__(self):
        self.proc = None
        self.display = None

    def __enter__(self):
        for n in range(140, 200):
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            self.proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
            if self.proc.poll() is None:
                self.display = f":{n}"
                return self
        raise RuntimeError("no Xvfb display could be started")

    def __exit__(self, *exc):
        if self.proc:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait()


def timed(cmd, env):
    """Runs under GNU time for the peak resident memory; returns (code, stdout, stderr, wall, rss MB)."""
    fd, path = tempfile.mkstemp(prefix="gr_time_")
    os.close(fd)
    try:
        code, out, err, wall = run(["/usr/bin/time", "-f", "%M", "-o", path] + cmd, env=env)
        with open(path) as f:
            lines = [l for l in f.read().split() if l.isdigit()]
        rss = int(lines[-1]) / 1024.0 if lines else float("nan")
    finally:
        os.unlink(path)
    return code, out, err, wall, rss


def bench_json(binary, filt, extra=()):
    code, out, err, _ = run([binary, f"--benchmark_filter={filt}", "--benchmark_format=json"] + list(extra))
    if code != 0:
        log(f"  {os.path.basename(binary)} failed: {err.strip()[-300:]}")
        return []
    try:
        return json.loads(out)["benchmarks"]
    except (ValueError, KeyError):
        return []


def short(name):
    return re.sub(r"/(manual_time|real_time|iterations:\d+)", "", name)


def frame_stats(text):
    f = {}
    m = re.search(r"mean ([\d.]+) ms \(([\d.]+) frames/s\)", text)
    if m:
        f["frames/s"] = float(m.group(2))
    m = re.search(r"p99 ([\d.]+) ms", text)
    if m:
        f["p99 ms"] = float(m.group(1))
    m = re.search(r"per frame: ([\d.]+) draw calls", text)
    if m:
        f["draws"] = float(m.group(1))
    else:
        m = re.search(r"last frame: (\d+) draw calls", text)
        if m:
            f["draws"] = float(m.group(1))
    m = re.search(r"shadow draw calls, ([\d.]+) triangles", text) or re.search(r"culled, (\d+) triangles", text)
    if m:
        f["triangles"] = float(m.group(1))
    return f


def measure(build_dir, display, quick):
    """One round of every run with one build; returns {figure: value}."""
    fig = {}
    game = os.path.join(build_dir, "garage-racer")
    bench = os.path.join(build_dir, "bench")
    env = dict(os.environ)
    env.pop("DISPLAY", None)

    tracks = "track:(0|3)" if quick else "track:[0-7]"
    for b in bench_json(os.path.join(bench, "race_bench"), f"BM_HeadlessRace/{tracks}/"):
        label = b.get("label") or b["name"]
        fig[f"race {label}: times real time"] = b.get("sim_x")
        fig[f"race {label}: CPU us per car per sim s"] = b.get("cpu_us_per_car_sim_s")
    for b in bench_json(os.path.join(bench, "race_bench"), "BM_(GameLogicFrame|PhysicsStep)/cars:(8|21)/",
                        ["--benchmark_min_time=0.3"]):
        fig[f"{short(b['name'])}: us"] = b.get("real_time")
    for b in bench_json(os.path.join(bench, "physics_bench"), "BM_PhysicsStep/(8|21)/", ["--benchmark_min_time=0.3"]):
        fig[f"physics_bench {short(b['name'])}: us"] = b.get("real_time")
    senv = dict(env)
    senv["DISPLAY"] = display
    for b in [] if quick else bench_json(os.path.join(bench, "startup_bench"),
                                         "BM_StartupHeadless|BM_StartupWindowed/frames:2/|BM_PeakMemoryHeadlessRace/track:0"):
        if "StartupWindowed" in b["name"]:
            fig["first menu frame in a window: ms"] = b.get("real_time")
        elif "StartupHeadless" in b["name"]:
            fig["first menu frame headless: ms"] = b.get("real_time")
            fig["headless menu peak: MB"] = b.get("peak_rss_mb")
    # Headless races on a fixed length of simulated time: 16 cars and 8 cars.
    for racers in (8, 16):
        code, out, err, wall, rss = timed(
            [game, "race", "--headless", "--track", "SceneRodnyeProstory", "--racers", str(racers), "--laps", "99",
             "--autopilot", "--max-seconds", "120", "--settings", ":memory:"], env)
        if code in (0, 3) and wall > 0:
            fig[f"{racers}-car race, 120 s simulated: times real time"] = 120.0 / wall
            fig[f"{racers}-car race headless: peak MB"] = rss
    # The window: an 8-car race and the menu, software GL at 1280x720.
    wenv = dict(env)
    wenv["DISPLAY"] = display
    wenv["LIBGL_ALWAYS_SOFTWARE"] = "1"
    frames = "900" if quick else "2400"
    code, out, err, wall, rss = timed(
        [game, "race", "--track", "SceneRodnyeProstory", "--racers", "8", "--autopilot", "--frames", frames,
         "--size", "1280x720", "--no-vsync", "--frame-stats", "--settings", ":memory:"], wenv)
    for k, v in frame_stats(out + err).items():
        fig[f"window 8-car race: {k}"] = v
    fig["window 8-car race: peak MB"] = rss
    code, out, err, wall, rss = timed(
        [game, "--frames", frames, "--size", "1280x720", "--no-vsync", "--frame-stats", "--settings", ":memory:"], wenv)
    for k, v in frame_stats(out + err).items():
        if k in ("frames/s", "p99 ms", "draws"):
            fig[f"window menu: {k}"] = v
    return {k: v for k, v in fig.items() if isinstance(v, (int, float))}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base", default="75f176f", help="the earlier commit (default 75f176f)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="this tree's build folder")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--quick", action="store_true", help="two tracks, shorter window runs, no start-up runs")
    ap.add_argument("--keep", help="build the base here and keep it (reused when it exists)")
    ap.add_argument("--base-build", help="an existing build of the base to use as it is")
    args = ap.parse_args()

    # Both builds alike: the base is built as this one was configured.
    type_ = build_type(args.build)
    log(f"building this tree in {args.build} ({type_})")
    build(ROOT, args.build, args.jobs, type_)
    temp = None
    if args.base_build:
        base_root = None
    elif args.keep:
        base_root = args.keep
    else:
        temp = tempfile.mkdtemp(prefix="gr_compare_")
        base_root = temp
    commit = subprocess.check_output(["git", "-C", ROOT, "rev-parse", "--short", args.base], text=True).strip()
    if base_root:
        base_src, base_build = os.path.join(base_root, "src"), os.path.join(base_root, "build")
    else:
        base_src, base_build = None, args.base_build
    try:
        if base_src and not os.path.exists(base_src):
            log(f"checking out {commit} in {base_src}")
            subprocess.check_call(["git", "-C", ROOT, "worktree", "add", "--detach", base_src, commit],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if base_src:
            log(f"building {commit} in {base_build}")
            build(base_src, base_build, args.jobs, type_)

        results = {"base": [], "this": []}
        with Xvfb() as x:
            for r in range(args.rounds):
                order = [("base", base_build), ("this", args.build)]
                if r % 2:
                    order.reverse()
                for name, folder in order:
                    log(f"round {r + 1}/{args.rounds}: {name}")
                    results[name].append(measure(folder, x.display, args.quick))
    finally:
        if temp:
            subprocess.call(["git", "-C", ROOT, "worktree", "remove", "--force", base_src],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.rmtree(temp, ignore_errors=True)

    def median(name, key):
        vals = [m[key] for m in results[name] if key in m]
        return statistics.median(vals) if vals else None

    keys = []
    for name in ("base", "this"):
        for m in results[name]:
            for k in m:
                if k not in keys:
                    keys.append(k)
    here = subprocess.check_output(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], text=True).strip()
    print(f"| figure | {commit} | {here} | ratio |")
    print("|---|---|---|---|")
    for k in keys:
        a, b = median("base", k), median("this", k)
        fa = f"{a:.4g}" if a is not None else "-"
        fb = f"{b:.4g}" if b is not None else "-"
        ratio = f"{b / a:.2f}" if a and b is not None else "-"
        print(f"| {k} | {fa} | {fb} | {ratio} |")


if __name__ == "__main__":
    main()
