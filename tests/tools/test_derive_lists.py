"""The word-list derivation's choice of terms for the short-worded formal
kinds, on made-up share tables (no corpus or dictionary needed)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import derive_lists as d  # noqa: E402


def candidates(avg: dict, shares: dict) -> d.Candidates:
    """A Candidates with the given mean word length per kind and group shares
    per kind (per cent of word starts), every group of average polysemy."""
    c = object.__new__(d.Candidates)
    style = {"fiction": "art", "news": "jour", "theology": "sci", "manuals": "sci", "codes": "off"}
    c.kinds = sorted(avg)
    c.style_of = {k: style[k] for k in avg}
    c.kind_avg = avg
    c.stats = {g.encode("cp1251"): ({}, mk, 1.0) for g, mk in shares.items()}
    return c


AVG = {"fiction": 5.1, "news": 6.3, "theology": 5.6, "manuals": 6.3, "codes": 7.2}


def kinds(fiction, news, theology, manuals, codes):
    return {"fiction": fiction, "news": news, "theology": theology, "manuals": manuals, "codes": codes}


def test_terms_come_only_from_short_worded_formal_kinds_and_must_be_rare_in_every_free_kind():
    c = candidates(
        AVG,
        {
            "еп": kinds(0.00, 0.01, 0.25, 0.00, 0.00),  # a theology term
            "апо": kinds(0.01, 0.00, 0.21, 0.00, 0.00),  # a weaker one
            "церкв": kinds(0.08, 0.01, 0.42, 0.00, 0.00),  # the fiction uses it a fifth as often: too common
            "пол": kinds(0.00, 0.02, 0.05, 0.00, 0.00),  # too rare in the theology itself
            "фай": kinds(0.00, 0.00, 0.00, 0.30, 0.00),  # a term of the manuals, whose words are long
            "зак": kinds(0.01, 0.02, 0.00, 0.00, 0.90),  # a term of the codes, whose words are long
        },
    )
    assert c.short_kind_terms() == ["еп".encode("cp1251"), "апо".encode("cp1251")]


def test_no_short_worded_formal_kind_means_no_terms():
    avg = dict(AVG, theology=6.1)
    c = candidates(avg, {"еп": kinds(0.00, 0.01, 0.25, 0.00, 0.00)})
    assert c.short_kind_terms() == []
