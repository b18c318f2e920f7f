#!/usr/bin/env python3
"""Firmware merge speed: brenvale-cli firmware against srec_cat doing the same merge and against a
copy of the master, measured side by side in one run on one generated master. brenvale-cli
flushes its output to the disk before it renames it into place, so the copy it is held against is
flushed too (dd conv=fsync); a plain cat is shown beside it.

The master holds 16 MiB of data in S2 records of 32 bytes, ascending addresses, ending with S9.
Each command runs as a whole process, brenvale-cli and cat in turn; the best of several runs counts.

Usage: firmware_merge.py BRENVALE_CLI [--runs N] [--work DIR]
Exit 0 when brenvale-cli is at least 10 times faster than srec_cat and within 3 times of the
flushed copy.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

DATA_BYTES = 16 * 1024 * 1024
RECORD = 32


def write_master(path):
    rnd = os.urandom(DATA_BYTES)
    with open(path, "w", newline="") as out:
        out.write("S00600004844521B\r\n")
        lines = []
        for address in range(0, DATA_BYTES, RECORD):
            data = rnd[address:address + RECORD]
            head = bytes((RECORD + 4, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF))
            checksum = ~(sum(head) + sum(data)) & 0xFF
            lines.append("S2" + head.hex().upper() + data.hex().upper() + "%02X\r\n" % checksum)
            if len(lines) == 4096:
                out.write("".join(lines))
                lines.clear()
        out.write("".join(lines))
        out.write("S9030000FC\r\n")


def best_of(runs, command, stdout=None):
    best = None
    for _ in range(runs):
        sink = open(stdout, "wb") if stdout else subprocess.DEVNULL
        # Start each run with no dirty pages from the previous one, so that no command pays for
        # the write-back of another.
        os.sync()
        start = time.perf_counter()
        subprocess.run(command, stdout=sink, stderr=subprocess.PIPE, check=True)
        elapsed = time.perf_counter() - start
        if stdout:
            sink.close()
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work", default=None)
    args = parser.parse_args()
    if not shutil.which("srec_cat"):
        sys.exit("srec_cat is missing: run scripts/install-deps")

    work = args.work or tempfile.mkdtemp(prefix="brenvale-bench-")
    project = os.path.join(work, "Line4")
    os.makedirs(os.path.join(project, "bin"), exist_ok=True)
    master = os.path.join(work, "SXTalvik.sx")
    bank1 = os.path.join(project, "bin", "bank1.bin")
    bank2 = os.path.join(project, "bin", "bank2.bin")
    for bank in (bank1, bank2):
        with open(bank, "wb") as out:
            out.write(os.urandom(16384))
    write_master(master)
    size_mb = os.path.getsize(master) / 1e6

    ours = os.path.join(project, "New_SXTalvik.sx")
    theirs = os.path.join(work, "srec_cat.sx")
    copy = os.path.join(work, "cat.sx")
    flushed = os.path.join(work, "dd.sx")
    dd = ["dd", "if=" + master, "of=" + flushed, "bs=1M", "conv=fsync", "status=none"]
    srec_cat = ["srec_cat", master, "-Motorola", "-exclude", "0x388000", "0x38C000", "-exclude", "0x398000",
                "0x39C000", bank1, "-Binary", "-offset", "0x388000", bank2, "-Binary", "-offset", "0x398000",
                "-o", theirs, "-Motorola", "-Address_Length=3", "-Output_Block_Size=32"]

    # Warm the page cache so that every command reads the master from memory.
    best_of(1, ["cat", master], stdout=copy)
    t_srec = best_of(max(1, min(args.runs, 3)), srec_cat)
    t_cli = t_cat = t_dd = None
    for _ in range(args.runs):
        a = best_of(1, [args.cli, "firmware", project, master])
        b = best_of(1, ["cat", master], stdout=copy)
        c = best_of(1, dd)
        t_cli = a if t_cli is None else min(t_cli, a)
        t_cat = b if t_cat is None else min(t_cat, b)
        t_dd = c if t_dd is None else min(t_dd, c)

    same = subprocess.run(["srec_cmp", theirs, ours], capture_output=True).returncode == 0
    faster = t_srec / t_cli
    within = t_cli / t_dd
    print("master: %.1f MB of S-records (16 MiB of data)" % size_mb)
    print("%-28s %9.1f ms" % ("brenvale-cli firmware", t_cli * 1e3))
    print("%-28s %9.1f ms" % ("srec_cat", t_srec * 1e3))
    print("%-28s %9.1f ms" % ("cat MASTER > OUT", t_cat * 1e3))
    print("%-28s %9.1f ms" % ("dd conv=fsync (flushed copy)", t_dd * 1e3))
    print("srec_cat / brenvale-cli: %.1fx (target >= 10)" % faster)
    print("brenvale-cli / cat:      %.2fx" % (t_cli / t_cat))
    print("brenvale-cli / dd:       %.2fx (target <= 3)" % within)
    print("outputs hold the same data: %s" % ("yes" if same else "NO"))
    if not args.work:
        shutil.rmtree(work)
    return 0 if same and faster >= 10 and within <= 3 else 1


if __name__ == "__main__":
    sys.exit(main())
