#!/usr/bin/env python3
"""Imports parameter groups of canmatrix's J1939 database with brenvale-cli and compares every
written frame row with the group as canmatrix reads it.

  import_with_canmatrix.py BRENVALE_CLI CONFIGURATION_FOLDER

The configuration is copied to a scratch folder. Every group of the database (up to the 100 rows
of a table, counting the rows the configuration has) goes into the receive table, the groups of
8 bytes at most also into the transmit table; each new row must carry the data page, the PDU
format and PDU specific bits, the source address, the priority and the length canmatrix gives,
and `check` must accept the configuration afterwards."""
import logging
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ET


def rows(path):
    return [dict(r.attrib) for r in ET.parse(path).getroot()]


def main():
    cli, configuration = sys.argv[1], sys.argv[2]
    warnings.simplefilter("ignore")
    logging.disable(logging.CRITICAL)
    import canmatrix
    import canmatrix.formats
    dbc = os.path.join(os.path.dirname(canmatrix.__file__), "j1939.dbc")
    frames = canmatrix.formats.loadp_flat(dbc).frames
    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "c")
        shutil.copytree(configuration, folder)
        receive_before = len(rows(os.path.join(folder, "RCobDef.xml")))
        transmit_before = len(rows(os.path.join(folder, "TCobDef.xml")))
        # Long groups first, so that the transport-protocol rows are among those compared; the
        # converter's 2000-byte receive buffer bounds how many of them fit.
        receive, total = [], 8 * receive_before
        for f in sorted(frames, key=lambda f: -f.size):
            length = f.size if f.size > 8 else 8
            if len(receive) + receive_before < 100 and total + length <= 2000:
                receive.append(f)
                total += length
        transmit = [f for f in frames if f.size <= 8][: 100 - transmit_before]
        args = [cli, "import-dbc", folder, dbc, "--receive"] + [str(f.arbitration_id.pgn) for f in receive]
        args += ["--transmit"] + [str(f.arbitration_id.pgn) for f in transmit]
        run = subprocess.run(args, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("import-dbc failed (%d): %s" % (run.returncode, run.stderr))
        faults = []
        for f, row in zip(receive, rows(os.path.join(folder, "RCobDef.xml"))[receive_before:]):
            aid = f.arbitration_id.id
            want = {"DP": str((aid >> 24) & 1), "PGN": str((aid >> 8) & 0xFFFF), "ID_DEV": str(aid & 0xFF),
                    "MultiFrame": "Y" if f.size > 8 else "N", "NByte": str(f.size) if f.size > 8 else "",
                    "Mnemonic": f.name}
            got = {k: row[k] for k in want}
            if got != want:
                faults.append("receive %s: %s, canmatrix %s" % (f.name, got, want))
        for f, row in zip(transmit, rows(os.path.join(folder, "TCobDef.xml"))[transmit_before:]):
            aid = f.arbitration_id
            want = {"Priority": str(aid.j1939_priority), "DP": str((aid.id >> 24) & 1),
                    "PGN": str((aid.id >> 8) & 0xFFFF), "ID_DEV": str(aid.j1939_source), "Mnemonic": f.name}
            got = {k: row[k] for k in want}
            if got != want:
                faults.append("transmit %s: %s, canmatrix %s" % (f.name, got, want))
        written = (len(rows(os.path.join(folder, "RCobDef.xml"))) - receive_before,
                   len(rows(os.path.join(folder, "TCobDef.xml"))) - transmit_before)
        if written != (len(receive), len(transmit)):
            faults.append("rows written %s, groups chosen %s" % (written, (len(receive), len(transmit))))
        if not any(f.size > 8 for f in receive):
            faults.append("no transport-protocol group was compared")
        check = subprocess.run([cli, "check", folder], capture_output=True, text=True)
        if check.returncode != 0:
            faults.append("check refuses the imported configuration: " + check.stdout + check.stderr)
        if faults:
            sys.exit("\n".join(faults))
        print("%d receive and %d transmit rows agree with canmatrix" % written)


main()
