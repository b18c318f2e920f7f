#!/usr/bin/python3
"""The dry run against real peers: its J1939 input comes from a Vector ASC file through can-utils'
asc2log, its CANopen input is written by python-can; python-can reads both inputs and the output
back; tshark's CAN dissector with its CANopen and J1939 sub-dissectors decodes the output, whose
PDO COB-IDs, SDO indices and J1939 identifiers must be the configuration's.

usage: peers_test.py BRENVALE_CLI EXAMPLE_DIR"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import can

CLI, EXAMPLE = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def integer(text):
    text = text.strip()
    for prefix in ("0x", "0X", "$", "x", "X"):
        if text.startswith(prefix):
            return int(text[len(prefix):], 16)
    return int(text)


def rows(project, name):
    return [row.attrib for row in ET.parse(os.path.join(project, name)).getroot()]


# Two seconds of J1939 traffic as a Vector tool records it: EEC1 and ET1 from the engine, DM1 by
# broadcast transport protocol, a request for the converter's third transmit frame.
ASC = """date Mon Nov 14 10:13:20.000 pm 2023
base hex  timestamps absolute
internal events logged
Begin Triggerblock Mon Nov 14 10:13:20.000 pm 2023
   0.000000 Start of measurement
{lines}End TriggerBlock
"""


def asc_lines():
    out = []
    def frame(t, ident, data):
        out.append("   %.6f 1  %Xx       Rx   d %d %s\n" % (t, ident, len(data), " ".join("%02X" % b for b in data)))
    for k in range(20):
        t = 0.01 + k * 0.1
        rpm = 0x1A00 + 0x40 * k
        frame(t, 0x0CF00400, [0xF0, 0x7D, 0x7D, rpm & 0xFF, rpm >> 8, 0, 0xF0, 0x7D])
        if k % 5 == 0:
            frame(t + 0.005, 0x18FEEE00, [0x5A + k // 5] + [0xFF] * 7)
    frame(0.50, 0x1CECFF00, [0x20, 0x14, 0x00, 0x03, 0xFF, 0xCA, 0xFE, 0x00])
    frame(0.51, 0x1CEBFF00, [0x01, 0x04, 0xFF, 0x6E, 0x00, 0x02, 0xFF, 0xFF])
    frame(0.52, 0x1CEBFF00, [0x02, 0xFF, 0x6F, 0x00, 0x03, 0x01, 0xFF, 0xFF])
    frame(0.53, 0x1CEBFF00, [0x03] + [0xFF] * 7)
    frame(1.30, 0x18EA8021, [0x02, 0xFF, 0x00])
    out.sort(key=lambda line: float(line.split()[0]))
    return "".join(out)


def canopen_messages(start):
    def msg(t, ident, data):
        return can.Message(timestamp=start + t, arbitration_id=ident, is_extended_id=False, data=bytes(data),
                           channel="can1")
    return [
        msg(0.05, 0x201, [1, 2, 3, 4, 5, 6, 7, 8]),
        msg(0.25, 0x301, [0xE8, 0x03, 0, 0]),
        msg(0.75, 0x601, [0x40, 0x00, 0x20, 0x01, 0, 0, 0, 0]),
        msg(0.80, 0x601, [0x40, 0x03, 0x20, 0x01, 0, 0, 0, 0]),
        msg(0.85, 0x601, [0x2B, 0x01, 0x30, 0x00, 0x34, 0x12, 0, 0]),
        msg(1.00, 0x601, [0x40, 0x00, 0x60, 0x00, 0, 0, 0, 0]),
        msg(1.50, 0x201, [1, 2, 3, 4, 5, 6, 7, 9]),
    ]


def to_pcap(log, pcap):
    """The candump log as a SocketCAN capture (link type 227) for tshark."""
    with open(pcap, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 227))
        for m in can.CanutilsLogReader(log):
            ident = m.arbitration_id | (0x80000000 if m.is_extended_id else 0) | (0x40000000 if m.is_remote_frame else 0)
            record = struct.pack(">IB3x", ident, m.dlc) + bytes(m.data).ljust(8, b"\0")
            seconds = int(m.timestamp)
            micro = int(round((m.timestamp - seconds) * 1e6))
            out.write(struct.pack("<IIII", seconds, micro, len(record), len(record)) + record)


def tshark(pcap, subdissector, fields, display_filter):
    command = ["tshark", "-r", pcap, "-d", "can.subdissector=" + subdissector, "-Y", display_filter, "-T", "fields"]
    for f in fields:
        command += ["-e", f]
    result = subprocess.run(command, capture_output=True, text=True, check=True)
    return [line.split("\t") for line in result.stdout.splitlines() if line.strip()]


with tempfile.TemporaryDirectory() as scratch:
    project = os.path.join(scratch, "Truck_Demo")
    shutil.copytree(EXAMPLE, project)
    os.makedirs(os.path.join(project, "bin"), exist_ok=True)
    subprocess.run([CLI, "compile", "-q", project], check=True)

    asc = os.path.join(scratch, "j1939.asc")
    with open(asc, "w") as f:
        f.write(ASC.format(lines=asc_lines()))
    j1939_log = os.path.join(scratch, "j1939.log")
    subprocess.run(["asc2log", "-I", asc, "-O", j1939_log], check=True, capture_output=True)
    j1939_in = list(can.CanutilsLogReader(j1939_log))
    start = j1939_in[0].timestamp

    canopen_log = os.path.join(scratch, "canopen.log")
    writer = can.CanutilsLogWriter(canopen_log, channel="can1")
    for m in canopen_messages(start):
        writer.on_message_received(m)
    writer.stop()

    out_log = os.path.join(scratch, "out.log")
    run = subprocess.run([CLI, "simulate", project, "--j1939", j1939_log, "--canopen", canopen_log, "-o", out_log,
                          "--json"], capture_output=True, text=True)
    check(run.returncode == 0, "simulate exits 0: " + run.stderr)
    summary = json.loads(run.stdout)

    # python-can reads what simulate read and what it wrote.
    canopen_in = list(can.CanutilsLogReader(canopen_log))
    check(summary["j1939"]["frames"] == len(j1939_in), "J1939 frames read %d, python-can %d" %
          (summary["j1939"]["frames"], len(j1939_in)))
    check(summary["canopen"]["frames"] == len(canopen_in), "CANopen frames read")
    check(summary["j1939"]["reassembled"] == 1, "the DM1 broadcast is reassembled")
    out = list(can.CanutilsLogReader(out_log))
    check(len(out) == summary["sent"]["frames"] and len(out) > 0, "python-can reads every frame written")
    check(all(m.channel in ("j1939", "canopen") for m in out), "output interfaces")
    check(all(m.is_extended_id == (m.channel == "j1939") for m in out), "J1939 frames extended, CANopen standard")
    check(all(a.timestamp <= b.timestamp for a, b in zip(out, out[1:])), "output in time order")

    pcap = os.path.join(scratch, "out.pcap")
    to_pcap(out_log, pcap)

    # PDOs: tshark's CANopen dissector sees exactly the COB-IDs of the TPDOs that sent.
    tpdo_ids = {integer(r["COB-ID"]) for r in rows(project, "TpdoJ1939.xml")}
    sent_ids = {t["cob_id"] for t in summary["sent"]["tpdos"] if t["sent"] > 0}
    check(sent_ids <= tpdo_ids and len(sent_ids) >= 3, "TPDOs sent are the configuration's")
    pdos = tshark(pcap, "canopen", ["canopen.cob_id", "canopen.pdo.data.bytes"], "canopen && !canopen.sdo.cmd")
    check({int(p[0], 16) for p in pdos} == sent_ids, "tshark's PDO COB-IDs %s, sent %s" %
          ({int(p[0], 16) for p in pdos}, sent_ids))
    # EEC1 engine speed in bytes 4 and 5 of the frame: TPDO 0x181 carries them as they came.
    speeds = [p[1] for p in pdos if int(p[0], 16) == 0x181]
    check(speeds[:2] == ["001a", "401a"], "TPDO 0x181 carries the engine speed bytes: %s" % speeds[:2])

    # SDO: answers from the converter's node ID, for the configuration's objects (and an abort
    # for the one that is not).
    node_id = 1
    sdo = tshark(pcap, "canopen", ["canopen.cob_id", "canopen.sdo.main_idx", "canopen.sdo.sub_idx",
                                   "canopen.sdo.abort_code"], "canopen.sdo.cmd")
    objects = {(integer(r["Index"]), integer(r["SubIndex"])) for name in ("RInfoCob.xml", "TInfoCob.xml")
               for r in rows(project, name)}
    check(len(sdo) == 4 and all(int(s[0], 16) == 0x580 + node_id for s in sdo), "four SDO answers from 0x581")
    answered = [(int(s[1], 16), int(s[2], 16)) for s in sdo if not s[3]]
    aborted = [(int(s[1], 16), int(s[2], 16), s[3]) for s in sdo if s[3]]
    check(set(answered) <= objects and len(answered) == 3, "SDO answers for configured objects: %s" % answered)
    check(aborted == [(0x6000, 0, "0x06020000")], "SDO abort for a missing object: %s" % aborted)

    # J1939: tshark's J1939 dissector finds the identifiers of the transmit frames.
    transmit = {(integer(r["PGN"]), integer(r["ID_DEV"]), integer(r["Priority"])) for r in rows(project, "TCobDef.xml")}
    j1939 = tshark(pcap, "j1939", ["j1939.pgn", "j1939.src_addr", "j1939.priority"], "j1939")
    seen = {(int(p[0]), int(p[1]), int(p[2])) for p in j1939}
    check(len(j1939) == sum(f["sent"] for f in summary["sent"]["transmit_frames"]), "every J1939 frame decoded")
    check(seen <= transmit and len(seen) == 3, "J1939 PGN, source and priority of the transmit frames: %s" % seen)

print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
sys.exit(1 if failures else 0)
