#!/usr/bin/env python3
"""Dry-run benchmark: a whole `brenvale-cli simulate` process on a generated J1939 log of
1,000,000 frames against can-utils' `log2asc` converting the same log to ASC (the cost of merely
reading and rewriting it), run alternately in one session. The target is simulate at least 3
times faster than log2asc. Peak memory of both is shown too: simulate streams the log.

The log is made by a fixed-seed generator (the same file every time): a truck's J1939 network
with the example's receive frames and others, every 100 microseconds a frame, among them DM1 by
broadcast transport protocol and connection-mode transfers with their clear-to-send frames. The
configuration is the example, Truck_Demo, compiled.

  simulate_bench.py --cli build/release/src/cli/brenvale-cli [--frames N] [--rounds R]"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_log(path, frames, seed=20):
    rnd = random.Random(seed)
    t = 1700000000 * 1000000
    lines = []
    count = 0
    rpm = 0x1A00

    def frame(ident, data):
        nonlocal t, count
        lines.append("(%d.%06d) can0 %08X#%s\n" % (t // 1000000, t % 1000000, ident, data.hex().upper()))
        t += 100
        count += 1

    with open(path, "w") as out:
        while count < frames:
            kind = rnd.randrange(100)
            if kind < 40:  # EEC1: engine speed changes now and then
                if rnd.randrange(4) == 0:
                    rpm = (rpm + rnd.randrange(-64, 65)) & 0xFFFF
                frame(0x0CF00400, bytes([0xF0, 0x7D, 0x7D, rpm & 0xFF, rpm >> 8, 0, 0xF0, 0x7D]))
            elif kind < 50:  # ET1, CCVS, engine hours
                frame(rnd.choice([0x18FEEE00, 0x18FEF100, 0x18FEE500]), bytes(rnd.randrange(256) for _ in range(8)))
            elif kind < 85:  # other nodes' traffic the converter does not take
                frame(0x18FE0000 | rnd.randrange(0x100) << 8 | rnd.randrange(1, 0x40),
                      bytes(rnd.randrange(256) for _ in range(8)))
            elif kind < 95:  # DM1 of 20 bytes by broadcast
                frame(0x1CECFF00, bytes([0x20, 20, 0, 3, 0xFF, 0xCA, 0xFE, 0]))
                for seq in range(1, 4):
                    frame(0x1CEBFF00, bytes([seq]) + bytes(rnd.randrange(256) for _ in range(7)))
            else:  # a connection-mode transfer of 30 bytes from 0x21 to 0x80
                frame(0x1CEC8021, bytes([0x10, 30, 0, 5, 0xFF, 0x00, 0xEF, 0]))
                frame(0x1CEC2180, bytes([0x11, 5, 1, 0xFF, 0xFF, 0x00, 0xEF, 0]))
                for seq in range(1, 6):
                    frame(0x1CEB8021, bytes([seq]) + bytes(rnd.randrange(256) for _ in range(7)))
                frame(0x1CEC2180, bytes([0x13, 30, 0, 5, 0xFF, 0x00, 0xEF, 0]))
            if len(lines) >= 65536:
                out.writelines(lines)
                lines.clear()
        out.writelines(lines)
    return count


def timed(command, scratch):
    """Wall time and peak memory (MiB) of one process. GNU time measures the memory: the
    process's own figure from Python would count the Python that forked it."""
    report = os.path.join(scratch, "peak")
    started = time.perf_counter()
    code = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + command,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - started
    if code != 0:
        sys.exit("failed: " + " ".join(command))
    with open(report) as f:
        return elapsed, int(f.read().split()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="brenvale-cli of a release build")
    parser.add_argument("--frames", type=int, default=1000000)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    if shutil.which("log2asc") is None:
        sys.exit("log2asc not found: scripts/install-deps installs can-utils")

    with tempfile.TemporaryDirectory() as scratch:
        project = os.path.join(scratch, "Truck_Demo")
        shutil.copytree(os.path.join(ROOT, "examples", "Truck_Demo"), project)
        os.makedirs(os.path.join(project, "bin"), exist_ok=True)
        subprocess.run([options.cli, "compile", "-q", project], check=True)
        log = os.path.join(scratch, "j1939.log")
        frames = write_log(log, options.frames)
        size = os.path.getsize(log) / 1e6
        simulate = [options.cli, "simulate", project, "--j1939", log, "-o", os.path.join(scratch, "out.log")]
        log2asc = ["log2asc", "-I", log, "-O", os.path.join(scratch, "out.asc"), "can0"]
        times = {"simulate": [], "log2asc": []}
        memory = {"simulate": 0.0, "log2asc": 0.0}
        for _ in range(options.rounds):
            for name, command in (("simulate", simulate), ("log2asc", log2asc)):
                elapsed, peak = timed(command, scratch)
                times[name].append(elapsed)
                memory[name] = max(memory[name], peak)
        summary = subprocess.run(simulate + ["--json"], capture_output=True, text=True, check=True).stdout
        sent = summary.split('"sent": {"frames": ')[1].split(",")[0]
        print("J1939 log: %d frames, %.1f MB; simulate sent %s frames" % (frames, size, sent))
        print("%-10s %10s %10s %12s" % ("", "median s", "best s", "peak MiB"))
        for name in ("simulate", "log2asc"):
            print("%-10s %10.3f %10.3f %12.1f" % (name, statistics.median(times[name]), min(times[name]), memory[name]))
        ratio = statistics.median(times["log2asc"]) / statistics.median(times["simulate"])
        print("simulate is %.2f times as fast as log2asc (target: at least 3)" % ratio)


if __name__ == "__main__":
    main()
