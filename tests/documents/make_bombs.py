#!/usr/bin/env python3
"""Writes the document bombs of docs/robustness.md into a folder, to measure
what reading each costs (peak memory, time) by hand:

    python3 tests/documents/make_bombs.py /tmp/bombs
    for f in /tmp/bombs/*; do /usr/bin/time -f "%M KB %e s $f" orna-cli --json --lists lists "$f" > /dev/null; done

Each is small or quick to make; none is committed. The unit tests make
smaller ones of the same shapes themselves (tests/documents/budgets_test.cpp).
"""
import io
import os
import sys
import zipfile

MIB = 1 << 20


def zipped(entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data, compress_type=zipfile.ZIP_STORED if name == "mimetype" else zipfile.ZIP_DEFLATED)
    return buf.getvalue()


def epub(chapter):
    return zipped(
        [
            ("mimetype", "application/epub+zip"),
            (
                "META-INF/container.xml",
                '<container><rootfiles><rootfile full-path="book.opf"/></rootfiles></container>',
            ),
            (
                "book.opf",
                '<package><manifest><item id="c" href="c.xhtml" media-type="application/xhtml+xml"/></manifest>'
                '<spine><itemref idref="c"/></spine></package>',
            ),
            ("c.xhtml", chapter),
        ]
    )


def pdf(objects):
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += f"{i + 1} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return out


def stream(dictionary, data):
    return f"<< {dictionary} /Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream"


def nested_forms(depth=9):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /XObject << /X 6 0 R >> >> >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream("", b"/X Do"),
    ]
    for level in range(depth, -1, -1):
        me = len(objects) + 1
        resources = "/Font << /F 4 0 R >>"
        if level == 0:
            content = b"BT /F 12 Tf 10 10 Td (word) Tj ET"
        else:
            content = b"/X Do " * 10
            resources += f" /XObject << /X {me + 1} 0 R >>"
        objects.append(
            stream(f"/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << {resources} >>", content)
        )
    return pdf(objects)


def shared_content(pages=19999, size=4 * MIB):
    line = b"BT /F 12 Tf 10 10 Td (word word word) Tj ET\n"
    content = line * (size // len(line) + 1)
    kids = " ".join(f"{5 + i} 0 R" for i in range(pages))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode(),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream("/Filter /FlateDecode", __import__("zlib").compress(content)),
    ]
    objects += [
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F 3 0 R >> >> >>"
    ] * pages
    return pdf(objects)


W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
WORDS = "слово " * 2000


def bombs():
    many_a = "<a/>" * (127 * MIB // 4)
    attributes = "<html><body><p" + "".join(f" a{i}=v" for i in range(1000000)) + ">" + WORDS + "</p></body></html>"
    yield "nested-forms.pdf", nested_forms()
    yield "shared-content.pdf", shared_content()
    yield "attributes.html", attributes.encode()
    yield "attributes.epub", epub(attributes)
    yield "a-elements.docx", zipped(
        [
            ("[Content_Types].xml", "<Types/>"),
            ("word/document.xml", f"<w:document {W}><w:body>{many_a}</w:body></w:document>"),
        ]
    )
    yield "a-elements.fb2.zip", zipped([("b.fb2", f"<FictionBook><body>{many_a}</body></FictionBook>")])
    yield "br-chapter.epub", epub("<html><body>" + "<br>" * (127 * MIB // 4) + "</body></html>")
    yield "p-elements.html", ("<html><body>" + "<p>x" * (100 * MIB // 4) + "</body></html>").encode()
    yield "braces.rtf", b"{\\rtf1 " + b"{" * (127 * MIB) + b"}"
    yield "font-tags.html", ("<html><body>" + "<font size=2>" * 300 + WORDS + "</body></html>").encode()
    yield "doctype.epub", epub(
        '<?xml version="1.0"?><!DOCTYPE html [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
        "<html><body><p>" + WORDS + "</p></body></html>"
    )


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bombs"
    os.makedirs(out, exist_ok=True)
    for name, data in bombs():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
