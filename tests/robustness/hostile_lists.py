"""Word lists at the size cap (256 KiB) made to cost the most on a given text:
for each case a lists folder, the shipped lists with one of them replaced.

    python3 tests/robustness/hostile_lists.py LISTS TEXT OUTDIR

LISTS is the folder of ordinary lists, TEXT a Windows-1251 text whose words
the hostile entries are taken from (so that they are found), OUTDIR gets one
folder per case:

  srv-bare      srv.qlv: the text's words and word beginnings without the
                trailing space (each one a removal that changes words)
  srv-mixed     srv.qlv: the same, every other entry with its trailing space
  srv-random    srv.qlv: random words without the trailing space (not found)
  letters       letterslow.qlv and lettershigh.qlv: word beginnings of two
                to five letters
  punct         punct.qlv: pieces of two and three bytes of the text
  punct-random  punct.qlv: runs of two to four punctuation marks (few found)
"""
import os
import random
import shutil
import sys

CAP = 256 << 10


def fill(entries, limit=CAP - 16):
    out, size = [], 0
    for e in entries:
        line = e + b"\r\n"
        if size + len(line) > limit:
            break
        out.append(line)
        size += len(line)
    return b"".join(out)


def distinct(items):
    seen = set()
    for i in items:
        if i and i not in seen:
            seen.add(i)
            yield i


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    lists, text_path, outdir = sys.argv[1:]
    text = open(text_path, "rb").read()[: 4 << 20]
    words = [w for w in text.replace(b"\r", b" ").replace(b"\n", b" ").split(b" ") if w]
    rnd = random.Random(43)
    beginnings = list(distinct(w[:k] for w in words for k in (len(w), 3, 4, 5)))
    rnd.shuffle(beginnings)
    letters = bytes(range(0xE0, 0x100))
    cases = {
        "srv-bare": {"srv.qlv": fill(beginnings)},
        "srv-mixed": {"srv.qlv": fill(w + (b" " if i % 2 else b"") for i, w in enumerate(beginnings))},
        "srv-random": {
            "srv.qlv": fill(bytes(rnd.choice(letters) for _ in range(rnd.randint(3, 9))) for _ in range(200000))
        },
        "letters": {
            name: fill(distinct(w[:k] for w in words for k in (2, 3, 4, 5) if len(w) >= k and w[0] >= 0xC0))
            for name in ("letterslow.qlv", "lettershigh.qlv")
        },
        "punct": {"punct.qlv": fill(distinct(text[i : i + rnd.randint(2, 3)] for i in range(0, len(text), 7)))},
        "punct-random": {
            "punct.qlv": fill(bytes(rnd.choice(b".,;:!?-()") for _ in range(rnd.randint(2, 4))) for _ in range(200000))
        },
    }
    for case, replaced in cases.items():
        folder = os.path.join(outdir, case)
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(lists):
            if name.endswith(".qlv"):
                shutil.copy(os.path.join(lists, name), folder)
        for name, data in replaced.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        print(case, {n: len(d) for n, d in replaced.items()})


if __name__ == "__main__":
    main()
