#!/usr/bin/python3
"""The peer of `zntcli calc FOLDER` for whole-process timing: reads FOLDER/zNT.DBF with
dbfread and runs the same two-stage fit with numpy (sums, line, scatter, anomaly
coefficients, stage-1 rejection by Gamma, VPOT). It writes nothing back: dbfread only
reads. Debian packages: python3-dbfread, python3-numpy.

    hyperfine -N 'zntcli calc T' '/usr/bin/python3 bench/calc_dbfread.py T'
"""
import sys

import numpy as np
from dbfread import DBF


def gamma_criterion(n):
    table = [1.15, 1.46, 1.67, 1.82, 1.94, 2.03, 2.11, 2.18, 2.23, 2.29, 2.33, 2.37, 2.4]
    if n <= 3:
        return 0.0
    return table[min(n, 16) - 4]


def main(folder):
    records = list(DBF(folder + "/zNT.DBF", encoding="cp1251", char_decode_errors="replace"))
    x = np.array([r["X"] or 0.0 for r in records], dtype=float)
    y = np.array([r["Y"] or 0.0 for r in records], dtype=float)
    metka = np.array([r["METKA"] or 0 for r in records])
    brak = np.zeros(len(records), dtype=int)
    vpot = 0.0
    for stage in (1, 2):
        part = (metka > 0) & (brak <= 0)
        n = int(part.sum())
        if n <= 3:
            continue
        xs, ys = x[part], y[part]
        den = n * (xs * xs).sum() - xs.sum() ** 2
        a = (n * (xs * ys).sum() - xs.sum() * ys.sum()) / den
        b = (ys.sum() * (xs * xs).sum() - xs.sum() * (xs * ys).sum()) / den
        y1 = a * x + b
        snesm = np.sqrt(((y1[part] - y[part]) ** 2).sum() / (n - 1))
        gamma = gamma_criterion(n)
        if abs(snesm) > 0.00001:
            d = (y1 - y) / snesm
            if stage == 1:
                brak = np.where(part & (np.abs(d) > gamma), 1, 0)
        if a != 0.0:
            vpot = b / a
    print("VPOT =", vpot)


if __name__ == "__main__":
    main(sys.argv[1])
