#!/usr/bin/env python3
"""Writes logged passes for the flow-log benchmark: K LAS 2.0 files of N samples each at an
index step of 0.01 m from 1000 m, curves DEPT (M), LSPD (M/MIN), SPIN (RPS) and GR (API);
the flow velocity is 500 m/h above the middle and 300 m/h below, the spinner's slope 0.002.
Usage: make_passes.py FOLDER [K [N]]"""
import os
import random
import sys

folder = sys.argv[1]
passes = int(sys.argv[2]) if len(sys.argv) > 2 else 8
samples = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
os.makedirs(folder, exist_ok=True)
random.seed(28)
speeds = [(-1) ** k * 10 * (k // 2 + 1) for k in range(passes)]  # m/min, down and up
for k, speed in enumerate(speeds):
    lines = ["~VERSION INFORMATION", " VERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0",
             " WRAP. NO : ONE LINE PER DEPTH STEP", "~WELL INFORMATION",
             " STRT.M 1000 :", " STOP.M %.2f :" % (1000 + 0.01 * (samples - 1)),
             " STEP.M 0.01 :", " NULL. -999.25 :", "~CURVE INFORMATION", " DEPT.M : DEPTH",
             " LSPD.M/MIN : CABLE SPEED", " SPIN.RPS : SPINNER", " GR.API : GAMMA RAY", "~A"]
    middle = 1000 + 0.005 * samples
    for i in range(samples):
        z = 1000 + 0.01 * i
        v = 500.0 if z < middle else 300.0
        s = speed + random.gauss(0, 0.3)
        lines.append("%.2f %.3f %.4f %.1f" % (z, s, 0.002 * (s * 60 + v) + random.gauss(0, 0.02),
                                             random.uniform(20, 80)))
    with open(os.path.join(folder, "pass%d.las" % (k + 1)), "w") as out:
        out.write("\n".join(lines) + "\n")
