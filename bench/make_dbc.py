#!/usr/bin/env python3
"""Writes a large J1939 DBC file for the DBC benchmark, the same bytes for the same arguments.

  make_dbc.py OUT.dbc [--messages 5000] [--seed 22]

Each message is a parameter group with 4 to 24 signals of mixed byte order, sign and scaling,
and the file has what real databases carry besides: nodes, comments on messages and signals,
value descriptions, value tables, attribute definitions with defaults, VFrameFormat and cycle
times on every message, an SPN and a long name on every signal."""
import argparse
import random

UNITS = ["", "rpm", "%", "degC", "kPa", "km/h", "V", "A", "L/h", "s"]
WORDS = ["Engine", "Speed", "Torque", "Temperature", "Pressure", "Fuel", "Oil", "Coolant", "Request", "Status",
         "Brake", "Transmission", "Axle", "Wheel", "Lamp", "Switch", "Position", "Rate", "Level", "Demand"]


def signal_name(rng):
    return "_".join(rng.choice(WORDS) for _ in range(rng.randint(2, 5)))


def write(path, count, seed):
    rng = random.Random(seed)
    nodes = ["ECU%02d" % i for i in range(40)]
    out = ['VERSION "bench"', "", "", "NS_ :", "\tNS_DESC_", "\tCM_", "\tBA_DEF_", "\tBA_", "\tVAL_",
           "\tBA_DEF_DEF_", "", "BS_:", "", "BU_: " + " ".join(nodes), ""]
    out.append('VAL_TABLE_ OnOff 0 "Off" 1 "On" 2 "Error" 3 "Not available" ;')
    out.append("")
    tail = []
    ids = set()
    for n in range(count):
        while True:
            priority = rng.randint(0, 7)
            pgn = rng.choice([rng.randint(0xF000, 0xFFFF), rng.randint(0, 0xEF) << 8, 0x10000 | rng.randint(0xF000, 0xFFFF)])
            source = rng.randint(0, 253)
            dbc_id = 0x80000000 | priority << 26 | pgn << 8 | source
            if dbc_id not in ids:
                ids.add(dbc_id)
                break
        size = 8 if rng.random() < 0.9 else rng.choice([12, 20, 32, 64, 256])
        name = "MSG_%04d" % n
        sender = rng.choice(nodes)
        out.append("BO_ %d %s: %d %s" % (dbc_id, name, size, sender))
        bit = 0
        used = set()
        for k in range(rng.randint(4, 24)):
            length = rng.choice([1, 2, 4, 8, 8, 12, 16, 16, 32])
            if bit + length > size * 8:
                break
            short = ("S%d_%s" % (k, signal_name(rng)))[:30]
            while short in used:
                short += "x"
            used.add(short)
            little = rng.random() < 0.8
            start = bit if little else (bit // 8) * 8 + 7 - (bit % 8) if length <= 8 - bit % 8 else bit + 7
            signed = "-" if rng.random() < 0.2 else "+"
            factor = rng.choice(["1", "0.5", "0.125", "0.03125", "0.1", "0.01", "0.0025", "2", "1E-005"])
            offset = rng.choice(["0", "0", "-40", "-125", "-273", "-32127.5"])
            maximum = (2 ** length - 1) * float(factor) + float(offset)
            receivers = ",".join(rng.sample(nodes, rng.randint(1, 3)))
            out.append(' SG_ %s : %d|%d@%d%s (%s,%s) [%s|%.10g] "%s" %s' % (
                short, start, length, 1 if little else 0, signed, factor, offset, offset, maximum,
                rng.choice(UNITS), receivers))
            tail.append('BA_ "SPN" SG_ %d %s %d;' % (dbc_id, short, rng.randint(1, 524287)))
            tail.append('BA_ "SystemSignalLongSymbol" SG_ %d %s "%s";' % (dbc_id, short, signal_name(rng).replace("_", " ")))
            if rng.random() < 0.15:
                tail.append('VAL_ %d %s 0 "Off" 1 "On" 2 "Error" 3 "Not available" ;' % (dbc_id, short))
            if rng.random() < 0.1:
                tail.append('CM_ SG_ %d %s "%s";' % (dbc_id, short, " ".join(rng.choice(WORDS) for _ in range(12))))
            bit += length
        out.append("")
        tail.append('BA_ "VFrameFormat" BO_ %d 3;' % dbc_id)
        tail.append('BA_ "GenMsgCycleTime" BO_ %d %d;' % (dbc_id, rng.choice([10, 20, 50, 100, 1000])))
        if rng.random() < 0.3:
            tail.append('CM_ BO_ %d "%s";' % (dbc_id, " ".join(rng.choice(WORDS) for _ in range(8))))
    out.append('BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";')
    out.append('BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;')
    out.append('BA_DEF_ SG_ "SPN" INT 0 524287;')
    out.append('BA_DEF_ SG_ "SystemSignalLongSymbol" STRING;')
    out.append('BA_DEF_  "ProtocolType" STRING;')
    out.append('BA_DEF_DEF_ "VFrameFormat" "J1939PG";')
    out.append('BA_DEF_DEF_ "GenMsgCycleTime" 0;')
    out.append('BA_DEF_DEF_ "SPN" 0;')
    out.append('BA_DEF_DEF_ "SystemSignalLongSymbol" "";')
    out.append('BA_DEF_DEF_ "ProtocolType" "";')
    out.append('BA_ "ProtocolType" "J1939";')
    out += tail
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--messages", type=int, default=5000)
    parser.add_argument("--seed", type=int, default=22)
    args = parser.parse_args()
    write(args.out, args.messages, args.seed)


if __name__ == "__main__":
    main()
