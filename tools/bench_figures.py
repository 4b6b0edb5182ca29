#!/usr/bin/env python3
"""The project's figures in one run (make bench): what the benchmark program measured, read from its JSON
report, and what only the binary shows: headless speed as a multiple of real time at level 1 and at the
densest row, the window's cold start to its first frame, resident memory, binary and web sizes, and
the level checker's table on a few attempts a row.
Each figure is a ratio or a count, so that runs on different machines can be compared.
"""
import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

FRAME = 1.0 / 60.0


def counters(report, name_prefix):
    for b in report.get("benchmarks", []):
        if b.get("name", "").startswith(name_prefix) and b.get("run_type", "iteration") == "iteration":
            return b
    return None


def densest_row(levels_path):
    """The row with the most obstacles per tile (the later one on a tie) and its first level."""
    with open(levels_path) as f:
        table = json.load(f)
    best = None
    for row in table["levels"]:
        key = (row["ObstacleData"]["ObstacleFrequency"], row["PlatformSpaceData"]["SpacingPlatformFrequency"],
               row["MinLevelNumber"])
        if best is None or key >= best[0]:
            best = (key, row["MinLevelNumber"])
    return best[1]


def headless_speed(binary, level, frames):
    """(times real time, peak RSS in KiB) of the built-in player at `level`, headless."""
    with tempfile.TemporaryDirectory(prefix="tumbleron-bench-") as data:
        with open(os.path.join(data, "prefs.json"), "w") as f:
            json.dump({"MaxPassedLevel": level}, f)
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        start = time.perf_counter()
        subprocess.run([binary, "--headless", "--autoplay", "--screen", "Gameplay", "--seed", "1", "--frames",
                        str(frames), "--data-dir", data], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return frames * FRAME / took, max(rss, before)


def cold_start(binary):
    """Seconds from starting the window (SDL's offscreen driver) to the end of its first drawn frame and
    exit, the quickest of three."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    best = None
    for _ in range(3):
        with tempfile.TemporaryDirectory(prefix="tumbleron-bench-") as data:
            start = time.perf_counter()
            r = subprocess.run([binary, "--frames", "1", "--data-dir", data], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            took = time.perf_counter() - start
        if r.returncode != 0:
            return None
        best = took if best is None else min(best, took)
    return best


def size_of(path):
    return os.path.getsize(path) if os.path.exists(path) else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--report", required=True, help="the benchmark program's --benchmark_out JSON")
    ap.add_argument("--binary", required=True)
    ap.add_argument("--render-bench", help="tumbleron_bench_render, run on the offscreen driver")
    ap.add_argument("--release-binary")
    ap.add_argument("--web-dir")
    ap.add_argument("--levels", required=True)
    ap.add_argument("--frames", type=int, default=20000)
    ap.add_argument("--check-attempts", type=int, default=20, help="attempts a row for the level checker")
    args = ap.parse_args()

    with open(args.report) as f:
        report = json.load(f)
    lines = []

    def put(name, value):
        lines.append(f"{name}: {value}")

    game = counters(report, "BM_GameplayFrame/2")
    auto = counters(report, "BM_GameplayFrame/0")
    if game:
        put("game frame alone (bench, level 1), x real time", f"{game['fps'] * FRAME:.0f}")
        put("allocations per steady frame, game alone", f"{game['allocsPerFrame']:.3f}")
    if auto:
        put("game frame with the built-in player (bench), x real time", f"{auto['fps'] * FRAME:.0f}")
        put("allocations per steady frame, with the built-in player", f"{auto['allocsPerFrame']:.3f}")
    for layout, label in ((0, "track"), (1, "crowded")):
        g = counters(report, f"BM_GrowthFrom1000To10000/layout:{layout}")
        if g:
            put(f"contact pass, 10 000 over 1 000 colliders ({label}, quickest)",
                f"{g['contactPass10kOver1kQuickest']:.2f}")
            put(f"ray cast, 10 000 over 1 000 colliders ({label}, quickest)", f"{g['raycast10kOver1kQuickest']:.2f}")

    dense = densest_row(args.levels)
    speed1, rss1 = headless_speed(args.binary, 1, args.frames)
    speedD, rssD = headless_speed(args.binary, dense, args.frames)
    put("headless with --autoplay at level 1, x real time", f"{speed1:.0f}")
    put(f"headless with --autoplay at level {dense} (the densest row), x real time", f"{speedD:.0f}")
    put(f"peak RSS of those runs, MiB", f"{max(rss1, rssD) / 1024:.1f}")

    if args.render_bench and os.path.exists(args.render_bench):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        r = subprocess.run([args.render_bench], env=env, capture_output=True, text=True)
        for line in r.stdout.splitlines():
            if line.startswith("render "):
                lines.append(line)
        if r.returncode != 0:
            put("render", "could not run (" + r.stderr.strip().splitlines()[-1] + ")" if r.stderr.strip() else "")
    start = cold_start(args.binary)
    put("window cold start to its first drawn frame and exit (offscreen), s",
        f"{start:.3f}" if start is not None else "could not run")

    # The level checker's table, on a few attempts a row so that it takes seconds (--check-levels alone
    # lays 200).
    checker = args.release_binary if args.release_binary and os.path.exists(args.release_binary) else args.binary
    r = subprocess.run([checker, "--check-levels", str(args.check_attempts)], capture_output=True, text=True)
    for line in r.stdout.splitlines():
        if line.startswith("row ") or line.endswith(" s"):
            put("level checker", line)
    if r.returncode not in (0, 1):
        put("level checker", "could not run (" + (r.stderr.strip().splitlines() or ["?"])[-1] + ")")

    for label, path in (("binary", args.binary), ("release binary", args.release_binary)):
        if path and size_of(path) is not None:
            put(f"{label} size, MiB", f"{size_of(path) / 2**20:.1f}")
    if args.web_dir and os.path.isdir(args.web_dir):
        # The shipped folder's files under their content names, and the Brotli copies a host sends.
        for kind in ("wasm", "js", "data"):
            for name in sorted(os.listdir(args.web_dir)):
                if name.startswith("index.") and name.endswith("." + kind):
                    plain = size_of(os.path.join(args.web_dir, name))
                    brotli = size_of(os.path.join(args.web_dir, name + ".br"))
                    put(f"web .{kind}, KiB", f"{plain / 1024:.0f}" +
                        (f" ({brotli / 1024:.0f} as Brotli)" if brotli is not None else ""))
    print("\n".join("figures: " + l for l in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
