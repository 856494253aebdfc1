"""The long texts the benchmarks time: the corpus texts one after another,
over and over, cut to the size, so that every size holds the same mix and
takes the same decision path.

    python3 bench/corpus_text.py CORPUS OUTDIR SIZE_MIB...

writes OUTDIR/<size>m.txt for each size (8 gives OUTDIR/8m.txt).
"""
import glob
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    corpus, outdir, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
    texts = [open(f, "rb").read() for f in sorted(glob.glob(corpus + "/**/*.txt", recursive=True))]
    if not texts:
        sys.exit(f"corpus_text.py: no .txt files under {corpus}")
    whole = b"\r\n".join(texts) + b"\r\n"
    for size in sizes:
        with open(f"{outdir}/{size}m.txt", "wb") as out:
            left = size << 20
            while left > 0:
                chunk = whole[:left]
                out.write(chunk)
                left -= len(chunk)


if __name__ == "__main__":
    main()
