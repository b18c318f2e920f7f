#!/usr/bin/env python3
"""DBC benchmark: a whole brenvale-dbc-bench process reading a DBC file against a whole Python
process loading the same file with canmatrix, run alternately in one session. The target is a
ratio of at least 20.

The files are the J1939 database canmatrix installs beside its modules and a large J1939
database written by make_dbc.py (the same bytes every run). Both programs must report the same
number of messages and signals, so that neither wins by reading less."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CANMATRIX = ("import sys, logging, warnings\n"
             "warnings.simplefilter('ignore'); logging.disable(logging.CRITICAL)\n"
             "import canmatrix.formats\n"
             "for path in sys.argv[1:]:\n"
             "    db = canmatrix.formats.loadp_flat(path)\n"
             "    print(len(db.frames), sum(len(f.signals) for f in db.frames))\n")


def cpu_timed(command):
    """Wall-clock and CPU (user + system) seconds of one process, and what it printed."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = child.stdout.read()
    child.stdout.close()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed" % " ".join(command))
    return elapsed, usage.ru_utime + usage.ru_stime, out.decode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--reader", required=True, help="path of brenvale-dbc-bench")
    parser.add_argument("--python", default="/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3",
                        help="the Python that finds canmatrix (default: the system's)")
    parser.add_argument("--runs", type=int, default=10, help="runs of each process per file")
    parser.add_argument("--dir", help="folder for the generated file (default: a temporary folder)")
    args = parser.parse_args()

    found = subprocess.run([args.python, "-c", "import canmatrix, os; print(os.path.dirname(canmatrix.__file__))"],
                           capture_output=True, text=True)
    if found.returncode != 0:
        sys.exit("canmatrix is not installed for %s (scripts/install-deps installs python3-canmatrix)" % args.python)
    j1939 = os.path.join(found.stdout.strip(), "j1939.dbc")

    with tempfile.TemporaryDirectory(prefix="brenvale-dbc-bench-", dir=args.dir) as folder:
        large = os.path.join(folder, "large.dbc")
        subprocess.run([sys.executable, os.path.join(HERE, "make_dbc.py"), large], check=True)
        print("%-24s %9s %8s  %11s %8s  %12s %8s  %6s %6s" % ("file", "bytes", "signals", "brenvale ms", "cpu ms",
                                                              "canmatrix ms", "cpu ms", "wall", "cpu"))
        for name, path in (("canmatrix j1939.dbc", j1939), ("make_dbc.py (seed 22)", large)):
            ours = [args.reader, path]
            theirs = [args.python, "-c", CANMATRIX, path]
            _, _, our_out = cpu_timed(ours)
            _, _, their_out = cpu_timed(theirs)
            our_counts = our_out.split()[:2]
            if our_counts != their_out.split():
                sys.exit("%s: brenvale reads %s messages and signals, canmatrix %s" % (name, our_counts, their_out.split()))
            runs = {"ours": [], "theirs": []}
            for _ in range(args.runs):  # alternate so that both see the same machine state
                runs["ours"].append(cpu_timed(ours)[:2])
                runs["theirs"].append(cpu_timed(theirs)[:2])

            def median(key, k):
                return statistics.median(r[k] for r in runs[key]) * 1000

            print("%-24s %9d %8s  %11.1f %8.1f  %12.1f %8.1f  %5.1fx %5.1fx" % (
                name, os.path.getsize(path), our_counts[1], median("ours", 0), median("ours", 1),
                median("theirs", 0), median("theirs", 1), median("theirs", 0) / median("ours", 0),
                median("theirs", 1) / median("ours", 1)))
    print("median of %d alternating runs each; the ratios are canmatrix's time over brenvale's, wall-clock and"
          " CPU (target: at least 20)" % args.runs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
