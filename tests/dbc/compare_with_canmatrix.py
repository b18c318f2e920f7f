#!/usr/bin/env python3
"""Compares the DBC reader with canmatrix, message by message.

  compare_with_canmatrix.py DBC_JSON FILE.dbc MESSAGES SIGNALS

DBC_JSON is the test program that prints the reader's view of a file as JSON. FILE.dbc may be
given as canmatrix:NAME for a file that the canmatrix package installs beside its modules (its
J1939 database), read from there. Every message must agree in identifier, name, parameter
group flag, PGN, length, sender and comment, and every signal in start bit, length, byte order,
sign, factor, offset, range, unit, receivers, multiplexing, value descriptions and comment. The
file must hold exactly MESSAGES messages and SIGNALS signals, so that a reader that drops some
cannot pass."""
import json
import logging
import os
import subprocess
import sys
import warnings


def canmatrix_view(path):
    warnings.simplefilter("ignore")
    logging.disable(logging.CRITICAL)
    import canmatrix.formats
    db = canmatrix.formats.loadp_flat(path)
    messages = []
    for frame in db.frames:
        aid = frame.arbitration_id
        m = {"id": aid.to_compound_integer(), "name": frame.name, "parameter_group": bool(frame.is_j1939),
             "size": frame.size, "sender": frame.transmitters[0] if frame.transmitters else "",
             "comment": frame.comment or "", "signals": []}
        if aid.extended:
            m["pgn"] = aid.pgn
            m["priority"] = aid.j1939_priority
            m["source"] = aid.j1939_source
        for s in frame.signals:
            if s.multiplex == "Multiplexor":
                multiplex = "Multiplexor" if s.mux_val is None else "%dM" % s.mux_val
            else:
                multiplex = s.multiplex
            m["signals"].append({
                "name": s.name, "start_bit": s.get_startbit(bit_numbering=1), "length": s.size,
                "little_endian": bool(s.is_little_endian), "signed": bool(s.is_signed),
                "factor": float(s.factor), "offset": float(s.offset), "min": float(s.min), "max": float(s.max),
                "unit": s.unit or "", "receivers": list(s.receivers), "multiplex": multiplex,
                "values": {float(k): v for k, v in s.values.items()}, "comment": s.comment or ""})
        messages.append(m)
    return messages


def reader_view(program, path):
    done = subprocess.run([program, path], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("%s failed: %s" % (program, done.stderr))
    view = json.loads(done.stdout)
    for m in view["messages"]:
        for s in m["signals"]:
            s["values"] = {float(k): v for k, v in s["values"].items()}
    return view["messages"]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    program, path, want_messages, want_signals = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    if path.startswith("canmatrix:"):
        import canmatrix
        path = os.path.join(os.path.dirname(canmatrix.__file__), path[len("canmatrix:"):])
    theirs = canmatrix_view(path)
    ours = reader_view(program, path)

    faults = []
    if len(ours) != len(theirs):
        faults.append("%d messages read, canmatrix has %d" % (len(ours), len(theirs)))
    theirs_by_id = {m["id"]: m for m in theirs}
    signals = 0
    for m in ours:
        t = theirs_by_id.get(m["id"])
        if t is None:
            faults.append("message %d (%s) is not in canmatrix's view" % (m["id"], m["name"]))
            continue
        for key in ("name", "parameter_group", "pgn", "priority", "source", "size", "sender", "comment"):
            if m.get(key) != t.get(key):
                faults.append("message %s: %s is %r, canmatrix has %r" % (m["name"], key, m.get(key), t.get(key)))
        if len(m["signals"]) != len(t["signals"]):
            faults.append("message %s: %d signals, canmatrix has %d" % (m["name"], len(m["signals"]), len(t["signals"])))
        # In the file's order: a message may hold two signals of one name.
        for s, ts in zip(m["signals"], t["signals"]):
            signals += 1
            for key, value in s.items():
                if value != ts[key]:
                    faults.append("signal %s.%s: %s is %r, canmatrix has %r" % (m["name"], s["name"], key, value, ts[key]))

    if len(ours) != want_messages or signals != want_signals:
        faults.append("%d messages and %d signals compared, the file has %d and %d"
                      % (len(ours), signals, want_messages, want_signals))
    for fault in faults[:40]:
        print(fault)
    if faults:
        print("%d differences" % len(faults))
        return 1
    print("%s: %d messages and %d signals agree with canmatrix" % (path, len(ours), signals))
    return 0


if __name__ == "__main__":
    sys.exit(main())
