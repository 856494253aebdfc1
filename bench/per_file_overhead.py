"""The fixed cost of a file in one orna.Analyser: every corpus text through
analyse_file, best of ROUNDS per file, fitted as a + b x size by least
squares; a is what a file costs whatever its size.

    PYTHONPATH=build/python /usr/bin/python3 bench/per_file_overhead.py [ROUNDS] [LABEL]

Run it with the PYTHONPATH of two builds, in turn, to compare them.
"""
import os
import pathlib
import sys
import time

import orna

ROOT = pathlib.Path(__file__).resolve().parent.parent


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    label = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(orna.__file__)
    corpus = ROOT.parent / "shared" / "corpus"
    files = sorted(corpus.glob("*/*.txt"))
    if not files:
        sys.exit(f"no corpus at {corpus}")
    analyser = orna.Analyser(str(ROOT / "lists"), quiet=True)
    best = {}
    for _ in range(rounds):
        for f in files:
            t = time.perf_counter()
            analyser.analyse_file(f, topic=" ")
            t = time.perf_counter() - t
            best[f] = min(best.get(f, t), t)
    xs = [f.stat().st_size for f in files]
    ys = [best[f] for f in files]
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    a = my - b * mx
    print(
        f"{label}: {n} texts, mean {my * 1e6:.0f} µs a text, a = {a * 1e6:.0f} µs a file, " f"b = {b * 1e9:.1f} ms/MB"
    )


if __name__ == "__main__":
    main()
