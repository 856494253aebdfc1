#!/usr/bin/env python3
"""Derives the seven word lists in lists/ from their inputs.

Inputs:
  - the labelled corpus (default ../shared/corpus beside the repository):
    manifest.tsv and <style>/<id>.txt;
  - Debian's hunspell-ru word list (/usr/share/hunspell/ru_RU.dic): a group
    must begin enough dictionary words to be a real Russian word start;
  - Debian's mythes-ru thesaurus (/usr/share/mythes/th_ru_RU_v2.dat): the
    number of meanings of the words a group begins weighs its rank (weakly
    polysemantic groups rank higher when their words have few meanings,
    strongly polysemantic ones when their words have many);
  - the service words and marks written out below (linguistic judgement).

The committed lists were derived with hunspell-ru and mythes-ru 1:7.5.0-1
(Debian 12); other versions of either can change them.

Only the "build" part of the corpus is used for choosing groups and
thresholds; the "held-out" part (whole authors, document groups, single
documents and two runs of modern news blocks, listed in HELD_OUT_* below) is
left for checking.

Usage:
  tools/derive_lists.py [--corpus DIR] [--out DIR] [--check | --cross-validate] [--skip-missing]
--check rebuilds the lists in memory and compares them with the files in
--out (default: lists/ of this repository) byte for byte. --cross-validate
estimates how the derivation carries over to texts it never saw, with the
modelled verdicts: once over authors and sources (three folds), once over
kinds of text (each kind left out in turn); it prints Markdown tables.
Python 3.11, standard library only. The result does not depend on the order
in which the file system lists files or on hash seeds.
"""
from __future__ import annotations

import argparse
import collections
import csv
import itertools
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orna_sim as sim  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
HUNSPELL = "/usr/share/hunspell/ru_RU.dic"
MYTHES = "/usr/share/mythes/th_ru_RU_v2.dat"

# ---------------------------------------------------------------------------
# Service words: prepositions, conjunctions, particles and interjections.
# Phrases come first, so that their words are taken together before the single
# words would split them. Hyphenated words are written as the run sees them
# after the hyphen has been deleted (из-за -> изза).
SERVICE_PHRASES = """
потому что|так как|для того чтобы|для того|с тем чтобы|то есть|так что|
несмотря на|в то время как|после того как|до тех пор пока|до того как|
перед тем как|как будто|тем не менее|не только|но и|а также|как только|
в течение|в связи с|в соответствии с|в отношении|по отношению к|
в случае если|в случае|в целях|в силу|за счет|по мере|вместе с|наряду с|
кроме того|вместо того чтобы|между тем|лишь только|едва ли|вряд ли|
все же|все-таки|как раз|как бы|разве что|если бы|хотя бы|чуть ли не
"""
SERVICE_WORDS = """
без безо в во вне для до за из изо из-за из-под к ко кроме между меж на над
надо о об обо от ото перед передо пред по под подо при про ради с со сквозь у
через чрез около вокруг возле после среди против вдоль вместо внутри мимо
насчет ввиду вследствие благодаря вопреки сверх
и а но да или либо ни иль что чтобы чтоб как будто словно точно если ежели
коли коль хотя хоть пока ибо нежели чем зато однако причем притом
также тоже дабы пускай пусть
не бы б ли ль же ж ведь вот вон даже уже уж еще лишь только разве неужели
ну именно почти вряд мол де дескать таки либо нибудь ка то
ах ох эх ой ай увы эй ага ох ух
"""

# Service marks that step 2.2 counts besides the space, CR and LF: the
# punctuation of Russian and the typographic signs that are not letters or
# digits. "…" needs no entry: the run has already made it a full stop.
PUNCTUATION = [
    ".",
    ",",
    "!",
    "?",
    ":",
    ";",
    "-",
    "\u2013",
    "\u2014",
    '"',
    "'",
    "\u00ab",
    "\u00bb",
    "\u201e",
    "\u201c",
    "\u201d",
    "\u2018",
    "\u2019",
    "(",
    ")",
    "[",
    "]",
    "{",
    "}",
    "<",
    ">",
    "/",
    "\\",
    "|",
    "*",
    "_",
    "\u2116",
    "%",
    "\u00a7",
    "+",
    "=",
    "&",
    "#",
    "@",
    "~",
    "^",
    "$",
    "`",
    "\u2022",
    "\u00b7",
    "\u00b0",
    "\u00a9",
    "\u00ae",
]

# ---------------------------------------------------------------------------
# The split. Held out: whole authors and document groups, and for the two
# journalists (one of them the only modern one) single articles.
HELD_OUT_AUTHORS = {
    # fiction
    "Лермонтов М. Ю.",
    "Пушкин А. С.",
    "Тургенев И. С.",
    "Короленко В. Г.",
    "Плещеев А. Н.",
    "Булгарин Ф. В.",
    # scientific
    "Макарий (Булгаков)",
    "aptitude user's manual",
    "Документация Vue.js",
    # official
    "Конституция РФ",
    "Налоговый кодекс РФ",
    "Уголовный кодекс РФ",
    "УПК РСФСР",
    "Семейный кодекс РФ",
    "Водный кодекс РФ",
    "Минпромторг России (приказы)",
    "Правительство РФ (постановления)",
}
HELD_OUT_DOCUMENTS = (
    # Tolstoy's articles
    "Tolstoy/Исповедь",
    "Tolstoy/Неделание",
    "Tolstoy/Патриотизм и правительство",
    "Tolstoy/О науке",
    "Tolstoy/Письмо революционеру",
    "Tolstoy/Приближение конца",
    "Tolstoy/Церковь и государство",
    # Golunov's articles of late 2017 and 2018
    "corpus/2017-12-",
    "corpus/2018-",
)

FREE = ("art", "jour")
FORMAL = ("sci", "off")
STYLES = FREE + FORMAL

# Modern news: whole blocks, two runs of them from the two ends of the time
# span (the first blocks hold items of about 2009-2011, the last ones items
# of 2013-2015); the blocks between them are built on.
HELD_OUT_BLOCKS = (("jour_0101", "jour_0109"), ("jour_0147", "jour_0155"))


def held_out(row: dict) -> bool:
    if any(lo <= row["id"] <= hi for lo, hi in HELD_OUT_BLOCKS):
        return True
    if row["author_or_group"] in HELD_OUT_AUTHORS:
        return True
    return any(d in row["source_path_or_package"] for d in HELD_OUT_DOCUMENTS)


def enc(s: str) -> bytes:
    return s.encode(sim.ENC)


def service_entries() -> list[bytes]:
    out, seen = [], set()
    phrases = [p.strip() for p in SERVICE_PHRASES.replace("\n", "").split("|")]
    for w in phrases + SERVICE_WORDS.split():
        # the run has deleted hyphens and turned ё into е before this step
        w = w.replace("ё", "е").replace("-", "")
        if w and w not in seen:
            seen.add(w)
            out.append(enc(w + " "))
    return out


def punct_entries() -> list[bytes]:
    return [enc(m) for m in PUNCTUATION]


# ---------------------------------------------------------------------------
# Kinds of text: the sources of the corpus, grouped where several sources
# hold the same kind (the four software manuals). Every kind weighs the same
# within its style, and every author the same within a kind, so that neither a
# prolific author nor a source with many excerpts decides what is typical of a
# style. A source that is not named here is a kind of its own.
KINDS = {
    ("art", "nevmenandr/RSD"): "fiction 1830-1880",
    ("art", "COST-ELTeC/ELTeC-rus"): "fiction 1840-1920",
    ("art", "d0rj/RusLit"): "fiction 1840-1915",
    ("jour", "d0rj/RusLit"): "essays",
    ("jour", "sysblok/corpus_golunov_articles"): "investigative articles",
    ("jour", "dialogue-evaluation/factRuEval-2016"): "news",
    ("sci", "nevmenandr/RSD"): "theology",
    ("sci", "debian:debian-handbook=11.20220922"): "software manuals",
    ("sci", "debian:aptitude-doc-ru=0.8.13-5"): "software manuals",
    ("sci", "rust-lang-ru/book"): "software manuals",
    ("sci", "vuejs-translations/docs-ru"): "software manuals",
    ("off", "Konard/russian-law"): "codes",
    ("off", "LowPulsage/Table-project"): "decrees and orders",
}


def kind_of(row: dict) -> str:
    return KINDS.get((row["style"], row["source_repo"]), row["source_repo"])


def load_corpus(corpus: str):
    rows = list(csv.DictReader(open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8"), delimiter="\t"))
    srv, punct = service_entries(), punct_entries()
    texts = []
    for row in sorted(rows, key=lambda r: r["id"]):
        path = os.path.join(corpus, row["style"], row["id"] + ".txt")
        t = sim.Text(path, row["title"], srv, punct)
        t.style, t.author, t.id = row["style"], row["author_or_group"], row["id"]
        t.kind = kind_of(row)
        t.source = row["source_path_or_package"].split("#")[0]
        t.held_out = held_out(row)
        texts.append(t)
    return texts


def load_dictionary_starts(maxlen: int) -> collections.Counter:
    """How many hunspell words begin with each letter sequence."""
    starts = collections.Counter()
    with open(HUNSPELL, encoding="utf-8") as f:
        next(f)
        for line in f:
            w = line.split("/")[0].strip()
            if not w or not w[0].islower():
                continue
            b = w.replace("ё", "е").encode(sim.ENC, "replace")
            for n in range(2, min(maxlen, len(b)) + 1):
                starts[b[:n]] += 1
    return starts


def load_polysemy() -> dict[bytes, int]:
    """Number of meanings of each thesaurus headword."""
    lines = open(MYTHES, encoding="utf-8-sig").read().split("\n")
    poly, i = {}, 1
    while i < len(lines):
        head = lines[i]
        if "|" in head and not head.startswith("("):
            w, n = head.rsplit("|", 1)
            if n.isdigit():
                key = w.lower().replace("ё", "е").encode(sim.ENC, "replace")
                poly[key] = max(poly.get(key, 0), int(n))
                i += 1 + int(n)
                continue
        i += 1
    return poly


CYR = set(range(0xE0, 0x100))
MINLEN, MAXLEN = 2, 6


def prefix_counts(t) -> collections.Counter:
    c = collections.Counter()
    for tok in t.tokens:
        for n in range(MINLEN, min(MAXLEN, len(tok)) + 1):
            if tok[n - 1] not in CYR:
                break
            c[tok[:n]] += 1
    return c


def kind_means(texts, values) -> dict:
    """Mean of per-text values per kind: first per author, then over the
    authors of the kind."""
    by_author: dict = collections.defaultdict(list)
    for t, v in zip(texts, values):
        by_author[(t.kind, t.author)].append(v)
    by_kind: dict = collections.defaultdict(list)
    for (kind, _), vs in by_author.items():
        by_kind[kind].append(sum(vs) / len(vs))
    return {k: sum(vs) / len(vs) for k, vs in by_kind.items()}


class Candidates:
    """Share statistics of every candidate group over the build part: its mean
    share per kind of text and per style (the mean over the style's kinds),
    and how polysemantic its words are by the thesaurus."""

    def __init__(self, build, dict_starts, poly):
        self.texts = build
        self.counts = [prefix_counts(t) for t in build]
        self.kinds = sorted({t.kind for t in build})
        self.style_of = {t.kind: t.style for t in build}
        # the mean average word length of each kind, its authors weighing the same
        self.kind_avg = kind_means(build, [t.avg / 10000 for t in build])
        # summed shares per (kind, author), and the number of texts of each
        by_author: dict = collections.defaultdict(lambda: collections.defaultdict(float))
        n_texts: collections.Counter = collections.Counter()
        seen: collections.Counter = collections.Counter()
        for t, c in zip(build, self.counts):
            key = (t.kind, t.author)
            n_texts[key] += 1
            acc = by_author[key]
            for p, n in c.items():
                acc[p] += n / t.words * 100
        for key, acc in by_author.items():
            seen.update(acc.keys())
        authors_of: dict = collections.defaultdict(list)
        for key in by_author:
            authors_of[key[0]].append(key)
        freq = collections.Counter()
        for t in build:
            freq.update(t.tokens)
        mean_poly = sum(poly.values()) / len(poly)
        psum: dict[bytes, list[float]] = collections.defaultdict(lambda: [0.0, 0.0])
        for w, k in poly.items():
            f = freq.get(w, 0) + 1
            for n in range(MINLEN, min(MAXLEN, len(w)) + 1):
                acc = psum[w[:n]]
                acc[0] += f * k
                acc[1] += f
        self.stats = {}
        for p, n_auth in seen.items():
            if n_auth < 3 or dict_starts.get(p, 0) < 5:
                continue
            mk = {}
            for kind in self.kinds:
                keys = authors_of[kind]
                mk[kind] = sum(by_author[k].get(p, 0.0) / n_texts[k] for k in keys) / len(keys)
            m = {}
            for st in STYLES:
                # geometric mean over the style's kinds (with a small floor):
                # a group common in one source of a style and absent from the
                # others (код in the manuals, бог in the theology) is not
                # typical of the style
                prod, vals = 1.0, [v for kind, v in mk.items() if self.style_of[kind] == st]
                for v in vals:
                    prod *= v + GEO_FLOOR
                m[st] = prod ** (1 / len(vals)) - GEO_FLOOR
            # polysemy of the group's words, weighted by use and pulled towards
            # the mean where the thesaurus knows few of them
            num, den = psum.get(p, (0.0, 0.0))
            num, den = num + 5 * mean_poly, den + 5.0
            self.stats[p] = (m, mk, num / den / mean_poly)

    def sides(self, p: bytes, kind: str):
        """The group's share where it should be dense and where it should be
        rare. Weak groups: the mean of the two formal styles' means (a term of
        the law need not be common in theology) against the highest mean of
        any one free kind of text (modern news among them, so that no weak
        group is common in news). Strong groups: the lower of the two free
        styles' means (everyday words are common in fiction and journalism
        alike) against the highest mean of any one formal kind."""
        m, mk, _ = self.stats[p]
        if kind == "low":
            lo = sum(m[s] for s in FORMAL) / len(FORMAL)
            oth = FREE
        else:
            lo = min(m[s] for s in FREE)
            oth = FORMAL
        hi = max(v for k, v in mk.items() if self.style_of[k] in oth)
        return lo, hi

    def score(self, p: bytes, kind: str, ratio: float) -> float:
        rel_poly = self.stats[p][2]
        lo, hi = self.sides(p, kind)
        weight = rel_poly ** (-0.25 if kind == "low" else 0.25)
        # the group must be clearly denser where it belongs than anywhere else
        if lo <= ratio * hi or lo - hi < 0.02:
            return 0.0
        if kind == "low" and not self.weak_everywhere(p):
            return 0.0
        return (lo - hi) * weight

    def weak_everywhere(self, p: bytes) -> bool:
        """A weak group must be denser in every formal kind of text, the
        rarest of them included, than in any free kind: a group that only the
        codes or only the manuals use much (a topic of one source) says
        nothing of formal prose in general, and one that theology uses no
        more than the news does cannot tell the two apart. The averages of the
        styles alone let one dense source carry such a group."""
        mk = self.stats[p][1]
        formal = min(v for k, v in mk.items() if self.style_of[k] in FORMAL)
        free = max(v for k, v in mk.items() if self.style_of[k] in FREE)
        return formal >= WEAK_EVERY_KIND * free

    def ranking(self, kind: str, ratio: float, start: list[bytes] | None = None) -> list[bytes]:
        """Groups by falling score; a group that begins with another chosen
        group, or that another chosen group begins with, is left out, so that
        every word start belongs to at most one group of a list."""
        scored = [(self.score(p, kind, ratio), p) for p in self.stats]
        scored = [(s, p) for s, p in scored if s > 0]
        scored.sort(key=lambda x: (-x[0], x[1]))
        chosen: list[bytes] = list(start or [])
        for _, p in scored:
            if not overlaps(p, chosen):
                chosen.append(p)
        return chosen

    def short_kind_terms(self) -> list[bytes]:
        """The terms of the formal kinds whose words are as short as free
        prose (a mean average word length of at most 6.0, the first
        criterion's own limit), by falling margin: groups that such a kind
        uses at least TERM_SHARE % of its word starts and TERM_RATIO times as
        often as any free kind of text does. For these kinds the word length
        says "free", so only the group shares stand between them and a wrong
        verdict; their terms (епископ, апостол, откровение in the theology) are
        weakly polysemantic and rare in every free kind, so a news item or a
        story that uses one now and then still looks free."""
        short = [k for k in self.kinds if self.style_of[k] in FORMAL and self.kind_avg[k] <= FIRST_CRITERION_LIMIT]
        scored = []
        for p, (_, mk, rel_poly) in self.stats.items():
            free = max(v for k, v in mk.items() if self.style_of[k] in FREE)
            margin = max(
                (mk[k] - free for k in short if mk[k] >= TERM_SHARE and mk[k] >= TERM_RATIO * free), default=0.0
            )
            if margin > 0:
                scored.append((margin * rel_poly**-0.25, p))
        scored.sort(key=lambda x: (-x[0], x[1]))
        return [p for _, p in scored]

    def cumulative(self, groups: list[bytes]) -> list[list[int]]:
        """cum[k][i]: word starts of text i taken by the first k groups."""
        cum = [[0] * len(self.texts)]
        for p in groups:
            prev = cum[-1]
            cum.append([prev[i] + self.counts[i][p] for i in range(len(self.texts))])
        return cum


GEO_FLOOR = 0.01  # per cent


def overlaps(p: bytes, groups: list[bytes]) -> bool:
    """Whether p begins with one of the groups or one of them begins with p:
    then some word starts would belong to two groups of one list."""
    return any(p.startswith(q) or q.startswith(p) for q in groups)


def balanced(texts, verdicts) -> tuple[float, float]:
    """Share of right verdicts, averaged over the kinds of each style and then
    over the styles, and its minimum over the kinds."""
    per_kind: dict = collections.defaultdict(list)
    for t, ok in zip(texts, verdicts):
        per_kind[(t.style, t.kind)].append(ok)
    acc = {k: sum(v) / len(v) for k, v in per_kind.items()}
    styles = [s for s in STYLES if any(k[0] == s for k in acc)]
    mean = sum(sum(a for k, a in acc.items() if k[0] == s) / sum(1 for k in acc if k[0] == s) for s in styles) / len(
        styles
    )
    return mean, min(acc.values())


def is_free(t) -> bool:
    return t.style in FREE


def share(count: int, words: int) -> float:
    return count / words * 100


def choose_base(cands, low_rank, high_rank):
    """Sizes of the two lists whose difference of shares best gives the sign
    of the style on the build texts (each style weighs the same)."""
    build = cands.texts
    lc, hc = cands.cumulative(low_rank[:80]), cands.cumulative(high_rank[:80])
    grid = {}
    for nl in range(6, len(lc)):
        for nh in range(6, len(hc)):
            d = [share(lc[nl][i] - hc[nh][i], t.words) for i, t in enumerate(build)]
            ok = [(x < 0) == is_free(t) for x, t in zip(d, build)]
            mean, worst = balanced(build, ok)
            margin = sorted(abs(x) for x in d)[len(d) // 10]
            grid[(nl, nh)] = (mean, worst, round(margin, 2))
    return pick(grid, 1, 2)


def pick(grid: dict, spacing: int, reach: int = 1) -> tuple:
    """The grid point (list sizes) with the best accuracy averaged over it and
    its neighbours up to reach grid steps away: with few texts of a style a single point is
    noisy, and a size that is good only by itself would not carry over. Only
    points with all their neighbours on the grid compete, so that the edges
    are not favoured by a smaller average. Ties go to the better point itself,
    then to its worst style, then to the wider margin, then to the shorter
    lists."""
    # the grid is a lattice with the given spacing, inserted in ascending
    # order, so the neighbours are looked up by offset, in that same order
    steps = [d * spacing for d in range(-reach, reach + 1)]

    def neighbours(key):
        near = (tuple(a + d for a, d in zip(key, off)) for off in itertools.product(steps, repeat=len(key)))
        return [grid[k][0] for k in near if k in grid]

    full = (2 * reach + 1) ** len(next(iter(grid)))
    inner = [k for k in grid if len(neighbours(k)) == full] or list(grid)
    return max(
        inner,
        key=lambda k: (
            round(sum(neighbours(k)) / len(neighbours(k)), 4),
            round(grid[k][0], 3),
            round(grid[k][1], 3),
            grid[k][2],
            -sum(k),
        ),
    )


def votes_free(low: float, high: float, lsum: int, hsum: int) -> bool:
    v = 0 if (low - high) > 3.0 else 1
    v += 1 if high >= 6.75 else 0
    v += 1 if (hsum / (lsum or 1)) >= 0.75 else 0
    return v >= 2


def choose_extended(cands, low_rank, high_rank, nl0, nh0):
    """Sizes of the extended lists (the base lists followed by further
    groups) whose three votes best give the style of the build texts."""
    build = cands.texts
    lc, hc = cands.cumulative(low_rank[:240]), cands.cumulative(high_rank[:240])
    grid = {}
    for nl in range(nl0, len(lc), 3):
        for nh in range(nh0, len(hc), 3):
            ok = []
            for i, t in enumerate(build):
                a, b = lc[nl][i], hc[nh][i]
                ok.append(votes_free(share(a, t.words), share(b, t.words), a, b) == is_free(t))
            mean, worst = balanced(build, ok)
            grid[(nl, nh)] = (mean, worst, 0)
    return pick(grid, 3)


def choose_sure(cands, pool: list[bytes]):
    """Up to 33 reliable groups: free-style groups frequent enough to have a
    meaningful threshold, each with the threshold that best separates the free
    from the formal build texts."""
    build = cands.texts
    items = []
    for p in pool:
        # frequent enough in every free kind of text, not just on average
        mk = cands.stats[p][1]
        if min(v for k, v in mk.items() if cands.style_of[k] in FREE) < SURE_MIN_SHARE:
            continue
        vals = [share(cands.counts[i][p], t.words) for i, t in enumerate(build)]
        best = None
        for thr in sorted({round(v, 2) for v in vals}):
            if thr < SURE_MIN_SHARE / 2:
                continue
            key = balanced(build, [(v >= thr) == is_free(t) for v, t in zip(vals, build)])
            if best is None or key > best[0]:
                best = (key, thr)
        if best is not None:
            items.append((best[0], p, best[1]))
    items.sort(key=lambda x: (-x[0][0], -x[0][1], x[1]))
    if not items:
        raise SystemExit("no group is common enough in every free kind of text to be reliable")
    grid = {}
    # an odd number of groups, so that a majority always exists; fewer than
    # five only where fewer qualify
    for k in range(5 if len(items) >= 5 else 1, min(33, len(items)) + 1, 2):
        chosen = items[:k]
        ok = []
        for i, t in enumerate(build):
            hits = sum(1 for _, p, thr in chosen if share(cands.counts[i][p], t.words) >= thr)
            ok.append((hits > k / 2) == is_free(t))
        mean, worst = balanced(build, ok)
        grid[(k,)] = (mean, worst, 0)
    (k,) = pick(grid, 2)
    return [(p, thr) for _, p, thr in items[:k]]


SURE_MIN_SHARE = 0.1  # per cent of word starts in every free kind of text
STRICT, RELAXED = 1.5, 1.2
WEAK_EVERY_KIND = 1.2  # least formal kind against the densest free kind
TERM_SHARE, TERM_RATIO = 0.1, 6.0  # terms of a short-worded formal kind
FIRST_CRITERION_LIMIT = 6.0  # letters a word: above it the first criterion says formal


def write_list(lines: list[bytes]) -> bytes:
    return b"".join(l + b"\r\n" for l in lines)


def derive(build, dict_starts, poly):
    """The four group lists and the reliable pairs, from the build texts."""
    cands = Candidates(build, dict_starts, poly)
    low_rank = cands.ranking("low", STRICT)
    high_rank = cands.ranking("high", STRICT)
    nl, nh = choose_base(cands, low_rank, high_rank)
    low, high = low_rank[:nl], high_rank[:nh]
    # the terms come after the sizes are chosen, so that they do not pull a
    # longer strong list (and with it the news vocabulary) along with them
    for p in cands.short_kind_terms():
        if not overlaps(p, low + high):
            low.append(p)
    low_ext = cands.ranking("low", RELAXED, low)
    high_ext = cands.ranking("high", RELAXED, high)
    nla, nha = choose_extended(cands, low_ext, high_ext, len(low), nh)
    sure = choose_sure(cands, cands.ranking("high", RELAXED))
    return low, high, low_ext[:nla], high_ext[:nha], sure


def build_lists(corpus: str):
    texts = load_corpus(corpus)
    build = [t for t in texts if not t.held_out]
    low, high, low_ext, high_ext, sure = derive(build, load_dictionary_starts(MAXLEN), load_polysemy())
    files = {
        "srv.qlv": write_list(service_entries()),
        "punct.qlv": write_list(punct_entries()),
        "letterslow.qlv": write_list(low),
        "lettershigh.qlv": write_list(high),
        "letterslowadd.qlv": write_list(low_ext),
        "lettershighadd.qlv": write_list(high_ext),
        "letterssure.qlv": write_list([x for p, thr in sure for x in (p, f"{thr:.2f}".encode())]),
    }
    return files, texts


NEWS_SPAN = 6  # modern news blocks in one cross-validation unit (a time span)


def cv_unit(t) -> tuple:
    """The unit that cross-validation keeps together: an author or document
    group; for the journalists a single article; for modern news a run of
    consecutive blocks, that is one stretch of time."""
    if t.kind == "news":
        return (t.kind, (int(t.id.split("_")[1]) - 101) // NEWS_SPAN)
    if t.style == "jour":
        return (t.kind, t.source)
    return (t.kind, t.author)


def score_model(texts, lists) -> collections.Counter:
    """Modelled runs of the texts with the lists: per kind and overall, right,
    wrong, unclassified, stopped; kept (right among the texts whose average
    word length alone is right); and right verdicts of the group shares alone
    (the sign of the step 3.3 difference)."""
    r: collections.Counter = collections.Counter()
    for t in texts:
        want = "free" if t.style in FREE else "formal"
        first = "formal" if t.avg > FIRST_CRITERION_LIMIT * 10000 else "free"
        verdict, _ = sim.run(t, *lists)
        d = sim.fixed4(sum(sim.count_words(t.tokens, lists[0])), t.words) - sim.fixed4(
            sum(sim.count_words(t.tokens, lists[1])), t.words
        )
        second = "formal" if d > 0 else "free" if d < 0 else None
        outcome = "right" if verdict == want else verdict if verdict in ("unclassified", "stopped") else "wrong"
        for k in (t.kind, "all"):
            r[k, "texts"] += 1
            r[k, outcome] += 1
            r[k, "groups right"] += second == want
            if first == want:
                r[k, "first right"] += 1
                r[k, "kept"] += verdict == want
    return r


def print_scores(r: collections.Counter, kinds: list[str], out=sys.stdout) -> None:
    print("| kind | texts | right | wrong | unclassified | kept | groups alone right |", file=out)
    print("|---|---|---|---|---|---|---|", file=out)
    for k in kinds + ["all"]:
        n = r[k, "texts"]
        if not n:
            continue
        kept = f"{r[k, 'kept']} of {r[k, 'first right']}"
        unc = r[k, "unclassified"] + r[k, "stopped"]
        print(
            f"| {k} | {n} | {r[k, 'right']} | {r[k, 'wrong']} ({100 * r[k, 'wrong'] / n:.1f} %) | {unc} | {kept} "
            f"| {r[k, 'groups right']} |",
            file=out,
        )


def cross_validate(corpus: str, folds: int = 3) -> None:
    """Two estimates of how the derivation carries over to texts it never saw,
    both with the model's verdicts:

    1. over authors and sources: the units of cv_unit are dealt out in turn
       into `folds` folds within each kind of text; the whole derivation runs
       once per fold on the other folds and is scored on the fold left out;
    2. over kinds of text: the derivation runs once for each kind on all the
       other kinds and is scored on the kind left out, which is what a kind of
       text that the corpus lacks meets (modern research articles, say)."""
    texts = load_corpus(corpus)
    kinds = sorted(
        {t.kind for t in texts}, key=lambda k: (STYLES.index(next(t.style for t in texts if t.kind == k)), k)
    )
    units: dict = collections.defaultdict(list)
    for t in texts:
        units[cv_unit(t)].append(t)
    fold_of = {}
    for kind in kinds:
        for n, key in enumerate(sorted(k for k in units if k[0] == kind)):
            for t in units[key]:
                fold_of[t.id] = n % folds
    dict_starts, poly = load_dictionary_starts(MAXLEN), load_polysemy()
    total: collections.Counter = collections.Counter()
    for f in range(folds):
        lists = derive([t for t in texts if fold_of[t.id] != f], dict_starts, poly)
        r = score_model([t for t in texts if fold_of[t.id] == f], lists)
        total.update(r)
        print(
            f"fold {f + 1} of {folds} left out: {r['all', 'texts']} texts, right {r['all', 'right']}, "
            f"wrong {r['all', 'wrong']}, unclassified {r['all', 'unclassified']}",
            file=sys.stderr,
        )
    print(f"Over authors and sources ({folds} folds, every text scored once, by lists derived without it):\n")
    print_scores(total, kinds)
    total = collections.Counter()
    for kind in kinds:
        lists = derive([t for t in texts if t.kind != kind], dict_starts, poly)
        r = score_model([t for t in texts if t.kind == kind], lists)
        total.update(r)
        print(
            f"kind left out: {kind}: right {r['all', 'right']}, wrong {r['all', 'wrong']}, "
            f"unclassified {r['all', 'unclassified']} of {r['all', 'texts']}",
            file=sys.stderr,
        )
    print("\nOver kinds of text (each kind scored by lists derived without any text of its kind):\n")
    print_scores(total, kinds)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--corpus", default=os.path.join(os.path.dirname(REPO), "shared", "corpus"))
    ap.add_argument("--out", default=os.path.join(REPO, "lists"))
    ap.add_argument("--check", action="store_true")
    ap.add_argument(
        "--cross-validate",
        action="store_true",
        help="estimate how the derivation carries over to unseen authors (3 folds, model verdicts)",
    )
    ap.add_argument(
        "--skip-missing",
        action="store_true",
        help="exit with 77 (a skipped test) rather than 2 when the corpus or a dictionary is missing",
    )
    a = ap.parse_args()
    missing = 77 if a.skip_missing else 2
    for need in (HUNSPELL, MYTHES):
        if not os.path.exists(need):
            print(f"missing {need}: install the Debian packages hunspell-ru and mythes-ru", file=sys.stderr)
            return missing
    if not os.path.isfile(os.path.join(a.corpus, "manifest.tsv")):
        print(f"no labelled corpus (manifest.tsv) in {a.corpus}: give --corpus DIR", file=sys.stderr)
        return missing
    if a.cross_validate:
        cross_validate(a.corpus)
        return 0
    files, texts = build_lists(a.corpus)
    if a.check:
        bad = [
            n
            for n, data in files.items()
            if not os.path.exists(os.path.join(a.out, n)) or open(os.path.join(a.out, n), "rb").read() != data
        ]
        for n in bad:
            print(f"differs: {n}")
        print("lists match" if not bad else "lists differ")
        return 1 if bad else 0
    os.makedirs(a.out, exist_ok=True)
    for n, data in files.items():
        with open(os.path.join(a.out, n), "wb") as f:
            f.write(data)
        print(n + ": " + str(data.count(b"\n")) + " lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
