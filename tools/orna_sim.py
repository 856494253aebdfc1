"""A fast model of how an analysis run counts, for deriving the word lists.

It follows the run's text operations closely (normalisation, the three steps
of preprocessing, the service-symbol and word counts, the dictionary-group
counts and the decisions of stage 4), but it is only a model: the numbers that
count are the ones orna-cli prints, which tools/evaluate collects.
"""
from __future__ import annotations

import os

ENC = "cp1251"

PUNCT_MARKS = [
    b",",
    b":",
    b'"',
    b";",
    b"(",
    b")",
    b"[",
    b"]",
    b"-",
    b"\xab",
    b"\xbb",
    b"\x91",
    b"\x92",
    b"{",
    b"}",
    b"<",
    b">",
]


def upper(b: bytes) -> bytes:
    out = bytearray(b)
    for i, c in enumerate(out):
        if 0xE0 <= c <= 0xFF:
            out[i] = c - 0x20
        elif c == 0xB8:
            out[i] = 0xA8
        elif 0x61 <= c <= 0x7A:
            out[i] = c - 0x20
        elif c in (0x9A, 0x9C, 0x9D, 0x9E, 0x9F):
            out[i] = c - 0x10
        elif c in (0xA2, 0xB3, 0xB4, 0xBA, 0xBC, 0xBE, 0xBF):
            out[i] = {0xA2: 0xA1, 0xB3: 0xB2, 0xB4: 0xA5, 0xBA: 0xAA, 0xBC: 0xA3, 0xBE: 0xBD, 0xBF: 0xAF}[c]
        elif c == 0x83:
            out[i] = 0x81
    return bytes(out)


def read_list(path: str) -> list[bytes]:
    """Entries as the run's reading loop delivers them."""
    data = open(path, "rb").read()
    out, i, n = [], 0, len(data)
    while True:
        while i < n and data[i] <= 0x20:
            i += 1
        if i >= n or data[i] == 0x1A:
            return out
        j = i
        while j < n and data[j] != 0x0A and data[j] != 0x1A:
            j += 1
        e = data[i:j]
        if e.endswith(b"\r"):
            e = e[:-1]
        out.append(e.replace(b"\r", b"") if b"\r" in e else e)
        i = j


def read_sure(path: str) -> list[tuple[bytes, float]]:
    items = read_list(path)
    return [(items[k], float(items[k + 1])) for k in range(0, len(items) - 1, 2)]


def load_text(path: str) -> bytes:
    data = open(path, "rb").read()
    data = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").replace(b"\n", b"\r\n")
    return data


def normalise(t: bytes) -> bytes:
    t = t.replace(b"\xac", b"").replace(b"\t", b"")
    out = bytearray()
    i = 0
    while i < len(t):
        out.append(t[i])
        if len(out) >= 2 and out[-2] == 0x2D and out[-1] == 0x0D:
            del out[-2:]
            i += 1
        i += 1
    return bytes(out).replace(b"\xb8", b"\xe5").replace(b"\xa8", b"\xc5").replace(b"\x85", b".")


def removal_s(buf: bytearray, pat: bytes, count: int, replace: bool) -> None:
    start = 0
    while True:
        p = buf.find(pat, start)
        if p < 0:
            if replace:
                buf[0:0] = b" "
            return
        del buf[p : p + count]
        if replace:
            buf[p:p] = b" "
        start = max(0, p - len(pat))


def removal_c(buf: bytearray, pat: bytes) -> None:
    start = 0
    while True:
        p = buf.find(pat, start)
        if p < 0:
            return
        before = buf[p - 1] if p >= 1 else 0
        if before in (0x2E, 0x3F, 0x21):
            buf[p + 1 : p + 1] = b"_"
        else:
            window = buf[p + 1 : p + 1 + 256]
            sp = window.find(b" ")
            n = sp + 1 if sp >= 0 else len(window) + 1
            del buf[p : p + n]
        start = max(0, p - 2)


def preprocess(source: bytes, srv: list[bytes] | None) -> bytes:
    w = bytearray(source)
    for m in PUNCT_MARKS:
        removal_s(w, m, 1, False)
    removal_s(w, b"\r", 1, False)
    removal_s(w, b"\n", 1, True)
    removal_s(w, b"  ", 2, True)
    for code in range(0xC0, 0xE0):
        L = bytes([code])
        removal_s(w, L + b". ", 3, False)
        removal_s(w, L + b".", 2, False)
        removal_c(w, b" " + L)
        removal_s(w, b"_", 1, False)
    if srv is not None:
        for e in srv:
            removal_s(w, b" " + e, len(e), False)
    return bytes(w)


def _no_word(c: int) -> bool:
    return 0x30 <= c <= 0x39 or c in (0x2D, 0x96, 0x97, 0xAD)


def word_count(source: bytes) -> int:
    s = bytearray(source)
    total = 0
    for sep in (b"\r\n", b"\n", b" "):
        start = 0
        while True:
            p = s.find(sep, start)
            at = p + 1 if p >= 0 else 0
            e = s[at] if at < len(s) else 0
            if not (len(sep) == 1 and sep[0] == e) and not _no_word(e):
                total += 1
            if p < 0:
                break
            del s[p : p + len(sep)]
            start = max(0, p - len(sep))
        total -= 1
    return total


def service_count(source: bytes, punct: list[bytes]) -> int:
    s = source
    hits = 0
    for pat in list(punct) + [b" ", b"\r", b"\n"]:
        # Deleting what is found can join new occurrences; model that literally.
        buf = bytearray(s)
        start = 0
        while True:
            p = buf.find(pat, start)
            if p < 0:
                break
            del buf[p : p + len(pat)]
            hits += 1
            start = max(0, p - len(pat))
        s = bytes(buf)
    return hits


def fixed4(a: int, b: int, scale: int = 100) -> int:
    from fractions import Fraction

    if b == 0:
        b = 1
    v = Fraction(a, b) * scale * 10000
    return round(v)  # ties to even, as the run rounds


class Text:
    """One text, prepared once: its word count, average word length and the
    words of its preprocessed text."""

    def __init__(self, path: str, topic: str, srv, punct):
        src = normalise(load_text(path))
        self.path = path
        self.topic = topic.lower().encode(ENC, "replace")
        self.words = word_count(src)
        self.letters = len(src) - service_count(src, punct)
        self.avg = fixed4(self.letters, self.words, 1)
        self.work = preprocess(src, srv)
        self.tokens = [t for t in self.work.split(b" ") if t]


def count_words(tokens: list[bytes], groups: list[bytes]) -> list[int]:
    """Word starts taken by each group, first group in list order wins."""
    # index of the first group in list order for each pattern, unchanged and
    # in capitals; a token goes to the smallest index among its prefixes
    first: dict[bytes, int] = {}
    for k, g in enumerate(groups):
        for pat in (g, upper(g)):
            if pat and pat not in first:
                first[pat] = k
    lengths = sorted({len(p) for p in first})
    counts = [0] * len(groups)
    for t in tokens:
        best = -1
        for n in lengths:
            if n > len(t):
                break
            k = first.get(t[:n], -1)
            if k >= 0 and (best < 0 or k < best):
                best = k
        if best >= 0:
            counts[best] += 1
    return counts


def _keyword_text(topic: bytes) -> bytes:
    k = topic
    for m in PUNCT_MARKS:
        k = k.replace(m, b"")
    buf = bytearray(k)
    removal_s(buf, b"  ", 2, True)
    return bytes(buf)


def _conflicts(groups: list[bytes], keywords: bytes) -> list[bool]:
    return [g == keywords[:1] or (b" " + g) in keywords for g in groups]


def run(t: "Text", low, high, low_add, high_add, sure) -> tuple[str, str]:
    """Verdict ("free", "formal", "unclassified") and the step that decided."""
    words = t.words
    first = 0 if t.avg > 60000 else 1
    sh = lambda n: fixed4(n, words)
    lc, hc = count_words(t.tokens, low), count_words(t.tokens, high)
    lsum, hsum = sum(lc), sum(hc)
    ls, hs = sh(lsum), sh(hsum)
    if ls < 2400 and hs < 2400:
        return "stopped", "3"
    kw = _keyword_text(t.topic)
    diff = ls - hs
    low_conf = high_conf = False

    def refine(lc, hc, lsum, hsum, lows, highs):
        """The keyword refinement: the adjusted sums, or None when nothing conflicts.
        The conflict flags stay set from one refinement to the next."""
        nonlocal low_conf, high_conf, ls, hs
        ladj = lsum - sum(c for c, k in zip(lc, _conflicts(lows, kw)) if k)
        hadj = hsum - sum(c for c, k in zip(hc, _conflicts(highs, kw)) if k)
        low_conf |= ladj != lsum
        high_conf |= hadj != hsum
        if not (low_conf or high_conf):
            return None
        if low_conf:
            ls = sh(ladj)
        if high_conf:
            hs = sh(hadj)
        return ladj, hadj

    for pass_no in (1, 2):
        if diff != 0:
            second = 0 if diff > 0 else 1
            if first + second == 2:
                return "free", "4.3"
            if first + second == 0:
                return "formal", "4.3"
        if pass_no == 2:
            break
        adjusted = refine(lc, hc, lsum, hsum, low, high)
        if adjusted is None:
            break
        diff = ls - hs
    lc, hc = count_words(t.tokens, low_add), count_words(t.tokens, high_add)
    lsum, hsum = sum(lc), sum(hc)
    ls, hs = sh(lsum), sh(hsum)
    diff, ratio = ls - hs, fixed4(hsum, lsum, 1)
    for pass_no in (1, 2):
        votes = (0 if diff > 30000 else 1) + (1 if hs >= 67500 else 0) + (1 if ratio >= 7500 else 0)
        second = 1 if votes >= 2 else 0
        if first + second == 2:
            return "free", "4.11"
        if first + second == 0:
            return "formal", "4.11"
        if pass_no == 2:
            break
        adjusted = refine(lc, hc, lsum, hsum, low_add, high_add)
        if adjusted is None:
            break
        ladj, hadj = adjusted
        diff, ratio = ls - hs, fixed4(hadj, ladj, 1)
    taken = [(g, thr) for g, thr in sure if not (g == t.topic[:1] or (b" " + g) in t.topic)][:33]
    counts = count_words(t.tokens, [g for g, _ in taken])
    hits = sum(1 for (g, thr), c in zip(taken, counts) if sh(c) >= round(thr * 10000))
    second = 1 if hits > len(taken) / 2 else 0
    if first + second == 2:
        return "free", "4.14"
    if first + second == 0:
        return "formal", "4.14"
    return "unclassified", "4.14"
