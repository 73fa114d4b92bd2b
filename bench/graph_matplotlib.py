#!/usr/bin/python3
"""The peer of `zntcli graph FOLDER --size 1920x1080 --out FILE.png`: the same plot of
FOLDER/zNT.DBF drawn with matplotlib (Agg) and saved as a 1920 x 1080 PNG: both axes
through the origin, the fitted line, the flow-velocity bar, and every point with its
number, filled by its include and reject flags."""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from dbfread import DBF  # noqa: E402


def main(folder, out):
    records = list(DBF(folder + "/zNT.DBF", encoding="cp1251"))
    records.sort(key=lambda r: (r["NUM"] is not None, r["NUM"] or 0))
    xs = [r["X"] or 0.0 for r in records]
    ys = [r["Y"] or 0.0 for r in records]
    last = records[-1]
    a, b, vpot = last["A"] or 0.0, last["B"] or 0.0, last["VPOT"] or 0.0

    figure = plt.figure(figsize=(19.2, 10.8), dpi=100)
    axes = figure.add_axes([0.013, 0.023, 0.974, 0.954])
    low, high = min(xs + [0.0, -vpot]), max(xs + [0.0, -vpot])
    axes.axhline(0, color="black", linewidth=1)
    axes.axvline(0, color="black", linewidth=1)
    axes.plot([low, high], [a * low + b, a * high + b], color="blue", linewidth=1)
    axes.bar([-vpot], [40], bottom=-20, width=0.01 * (high - low), color="black")
    fills = ["white" if (r["METKA"] or 0) < 1 else "yellow" if (r["BRAK"] or 0) > 0
             else "purple" for r in records]
    axes.scatter(xs, ys, s=36, c=fills, edgecolors="red")
    for r, x, y in zip(records, xs, ys):
        axes.annotate("%g" % (r["NUM"] or 0), (x, y), color="red",
                      textcoords="offset points", xytext=(-8, 8), ha="right")
    axes.set_xlabel("Vпр")
    axes.set_ylabel("Значения")
    axes.text(-vpot, 30, "Vпот=%g" % vpot)
    figure.savefig(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
