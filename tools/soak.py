#!/usr/bin/env python3
"""Soak: the built-in player, exploring, plays one long headless run (make soak).

Reads the run's trace as it comes and prints what the run went through (levels passed, deaths,
revives, game overs, screen loads, ads shown), the sanitizer reports on stderr (there must be none),
and the process's resident memory at the start, the middle and the end of the run. ASan's quarantine is
capped so that freed memory does not pile up in it: a real leak then shows as growth.
Exit status 0 only for a clean run with memory that stayed flat.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import threading

SANITIZER = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--frames", type=int, default=300000)
    ap.add_argument("--seed", type=int, default=1)
    # Growth from the middle to the end beyond this fails the run. The start is only a reference: the
    # first levels still fill the pools and the allocator's caches.
    ap.add_argument("--max-growth-kib", type=int, default=8192)
    args = ap.parse_args()

    env = dict(os.environ)
    # stdbuf's preloaded library comes before ASan's runtime, which is harmless here.
    env["ASAN_OPTIONS"] = "detect_leaks=1:quarantine_size_mb=4:thread_local_quarantine_size_kb=64:" \
                          "malloc_context_size=10:verify_asan_link_order=0"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    with tempfile.TemporaryDirectory(prefix="tumbleron-soak-") as data:
        # The trace line by line, so that memory is read while the frames it is read at are running.
        cmd = ["stdbuf", "-oL", args.binary, "--headless", "--autoplay", "--explore", "--seed", str(args.seed),
               "--frames", str(args.frames), "--data-dir", data, "--trace", "-"]
        err = tempfile.TemporaryFile(mode="w+")
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=err, env=env, text=True, bufsize=1)
        counts = {"levels passed": 0, "deaths": 0, "revives": 0, "game overs": 0, "screen loads": 0,
                  "ads shown": 0}
        # The end is the last reading taken while the process still ran: the trace reaches this reader
        # buffered, so a mark near the last frame could come after the process is gone.
        marks = {"start": args.frames // 20, "middle": args.frames // 2}
        rss = {}
        last_frame = 0
        summary = None
        prev_player = None
        for line in proc.stdout:
            try:
                e = json.loads(line)
            except ValueError:
                print(f"soak: not a trace line: {line[:200]!r}", file=sys.stderr)
                continue
            last_frame = e.get("frame", last_frame)
            now = rss_kib(proc.pid)
            if now is not None:
                rss["end"] = now
                for name, at in marks.items():
                    if name not in rss and last_frame >= at:
                        rss[name] = now
            t = e.get("type")
            if t == "state":
                if e.get("name") == "PassLevel":
                    counts["levels passed"] += 1
                elif e.get("name") == "GameOver":
                    counts["game overs"] += 1
            elif t == "player":
                if e.get("name") == "Die":
                    counts["deaths"] += 1
                elif e.get("name") == "Living" and prev_player == "Die":
                    counts["revives"] += 1
                prev_player = e.get("name")
            elif t == "screen":
                counts["screen loads"] += 1
            elif t == "ad" and e.get("action") == "show":
                counts["ads shown"] += 1
            elif t == "summary":
                summary = e
        code = proc.wait()
        err.seek(0)
        stderr = err.read()
    reports = len(SANITIZER.findall(stderr))
    print(f"soak: {last_frame} frames, exit code {code}")
    for name, value in counts.items():
        print(f"soak: {name}: {value}")
    print(f"soak: sanitizer reports: {reports}")
    shown = ", ".join(f"{k} {rss.get(k)} KiB" for k in ("start", "middle", "end"))
    print(f"soak: RSS {shown}")
    ok = code == 0 and reports == 0 and summary is not None and summary.get("frames") == args.frames
    if reports:
        print(stderr[-4000:], file=sys.stderr)
    if None not in (rss.get("middle"), rss.get("end")):
        growth = rss["end"] - rss["middle"]
        if growth > args.max_growth_kib:
            print(f"soak: memory grew by {growth} KiB from the middle to the end", file=sys.stderr)
            ok = False
    else:
        print("soak: the run ended before memory could be read at every mark", file=sys.stderr)
        ok = False
    if summary is None or summary.get("frames") != args.frames:
        print("soak: the run did not reach its last frame", file=sys.stderr)
        print(stderr[-4000:], file=sys.stderr)
    print("soak: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
