#!/usr/bin/env python3
"""Kill test: SIGKILLs a playing, saving game at random moments (make kill-test).

Each round starts the built-in player headless on one data directory, kept from round to round, reads
its trace as it comes, and kills the process with SIGKILL after a random time. Then prefs.json must be
whole JSON (never missing once written, never empty), must hold a state the run really had, and must be
behind the last state the trace showed by no more than about a second of play (the store writes about a
second after the first unsaved change), or, for a write still under way off the frame thread while a
headless run raced on, by no more than a quarter of a second of wall time. A temporary file a kill
leaves behind must be gone once the next run has started. Exit status 0 only when every round held.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

PREFS = "prefs.json"
TEMP_PREFIX = "prefs.json.tmp-"


def read_prefs(path):
    """(state, problem): the file's object, or None when it is absent; problem names a torn file."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None, None
    if not data:
        return None, "prefs.json is empty"
    try:
        value = json.loads(data)
    except ValueError as e:
        return None, f"prefs.json is not JSON ({e}): {data[:120]!r}"
    if not isinstance(value, dict):
        return None, "prefs.json is not a JSON object"
    return value, None


def temps(data):
    return {n for n in os.listdir(data) if n.startswith(TEMP_PREFIX)}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--min-life", type=float, default=0.05, help="shortest time before a kill, seconds")
    ap.add_argument("--max-life", type=float, default=0.5, help="longest time before a kill, seconds")
    # About a second of play (60 frames) and a few more; or, however many frames that was, this much wall time.
    ap.add_argument("--max-lost-frames", type=int, default=75)
    ap.add_argument("--max-lost-seconds", type=float, default=0.25)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    data = tempfile.mkdtemp(prefix="tumbleron-kill-")
    failures = []
    worst_lost = 0
    worst_lost_seconds = 0.0
    rounds_with_temp = 0
    written_once = False
    round_no = 0
    try:
        for round_no in range(1, args.kills + 1):
            before, problem = read_prefs(os.path.join(data, PREFS))
            if problem:
                failures.append(f"round {round_no}: before the run: {problem}")
                break
            leftovers = temps(data)
            if leftovers:
                rounds_with_temp += 1
            # The trace line by line, as it happens, so that every change the game makes to its
            # preferences is seen before it can reach the file.
            cmd = ["stdbuf", "-oL", args.binary, "--headless", "--autoplay", "--seed",
                   str(rng.randrange(1, 1 << 30)), "--data-dir", data, "--trace", "-"]
            proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            state = dict(before or {})
            history = [(0, dict(state), time.monotonic())]  # (frame, state after it, when it was read)
            last_frame = [0]
            started = threading.Event()

            def reader():
                for line in proc.stdout:
                    try:
                        e = json.loads(line)
                    except ValueError:
                        continue  # the last line, cut by the kill
                    last_frame[0] = max(last_frame[0], e.get("frame", 0))
                    if last_frame[0] >= 1:
                        started.set()
                    if e.get("type") == "prefs":
                        if e.get("value") is None:
                            state.pop(e["key"], None)
                        else:
                            state[e["key"]] = e["value"]
                        history.append((e["frame"], dict(state), time.monotonic()))

            t = threading.Thread(target=reader)
            t.start()
            started.wait(timeout=30)
            if leftovers & temps(data):
                failures.append(f"round {round_no}: a leftover temporary file survived the start: "
                                f"{sorted(leftovers & temps(data))}")
            time.sleep(rng.uniform(args.min_life, args.max_life))
            killed_at = time.monotonic()
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            t.join()
            after, problem = read_prefs(os.path.join(data, PREFS))
            if problem:
                failures.append(f"round {round_no}: {problem}")
                break
            if after is None:
                if written_once or before is not None:
                    failures.append(f"round {round_no}: prefs.json is gone")
                    break
                after = {}
            else:
                written_once = True
            matches = [i for i, (_, s, _) in enumerate(history) if s == after]
            if not matches:
                failures.append(f"round {round_no}: prefs.json holds a state the run never had: {after}")
                break
            k = matches[-1]
            lost = 0 if k == len(history) - 1 else last_frame[0] - history[k + 1][0]
            lost_seconds = 0.0 if k == len(history) - 1 else killed_at - history[k + 1][2]
            worst_lost = max(worst_lost, lost)
            worst_lost_seconds = max(worst_lost_seconds, lost_seconds)
            if lost > args.max_lost_frames and lost_seconds > args.max_lost_seconds:
                failures.append(f"round {round_no}: prefs.json is {lost} frames ({lost_seconds:.3f} s) behind the run")
    finally:
        shutil.rmtree(data, ignore_errors=True)
    print(f"kill test: {round_no} of {args.kills} kills, {len(failures)} torn or stale files, "
          f"worst progress lost {worst_lost} frames ({worst_lost_seconds * 1000:.0f} ms), temporary files left by {rounds_with_temp} kills "
          "(each cleaned at the next start)")
    for f in failures:
        print("kill test: " + f, file=sys.stderr)
    print("kill test: " + ("passed" if not failures else "FAILED"))
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
