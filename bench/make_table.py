#!/usr/bin/python3
"""Writes FOLDER/zNT.DBF with COUNT generated points for whole-process benchmarks, in the
layout of the delivered table (its header is the template): speeds cycling over -60..60
m/h, values on 1.9 V + 5 with a small scatter, every 997th point an outlier, every 50th
left out (METKA 0).

    bench/make_table.py FOLDER COUNT
"""
import pathlib
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent


def fields(header):
    result, at = [], 32
    while header[at] != 0x0D:
        name = header[at:at + 11].split(b"\0")[0].decode()
        result.append((name, header[at + 16]))
        at += 32
    return result


def main(folder, count):
    header = bytearray((HERE.parent / "data" / "zNT.DBF").read_bytes())
    header_size, record_size = struct.unpack_from("<HH", header, 8)
    header = header[:header_size]
    struct.pack_into("<I", header, 4, count)
    layout = fields(header)
    speeds = [-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60]
    state = 12345
    out = bytearray(header)
    for i in range(count):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        noise = ((state >> 8) / 16777216.0 - 0.5) * 2.0
        x = float(speeds[i % 12])
        y = 1.9 * x + 5.0 + noise + (60.0 if i % 997 == 0 else 0.0)
        values = {"NUM": repr(float(i + 1)), "X": repr(x), "Y": repr(y),
                  "METKA": "0" if i % 50 == 49 else "1"}
        record = bytearray(b" ")
        for name, width in layout:
            text = values.get(name, "")
            record += (text.rjust(width) if name != "PRIM" else text.ljust(width)).encode()
        assert len(record) == record_size
        out += record
    out += b"\x1a"
    path = pathlib.Path(folder)
    path.mkdir(parents=True, exist_ok=True)
    (path / "zNT.DBF").write_bytes(out)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
