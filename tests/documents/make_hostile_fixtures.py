#!/usr/bin/env python3
"""Writes the small hostile files the reader tests open (fixtures/hostile/).

Each is what an attacker or a damaged disk could hand the analyser; the tests
expect a clear refusal or a bounded read, never a crash or a hang. Run it
from this folder to remake them; the results are committed, so CI needs only
the tests. password.pdf is LibreOffice's own (Export as PDF with an opening
password) and crashes-djvulibre.djvu the DjVu reader's fuzz target's find;
neither is made here.
"""
import io
import os
import struct
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "hostile")
DOCX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "documents", "sci_0036.docx")
ODT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "documents", "sci_0036.odt")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def docx_with(document_xml, compress=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compress) as z:
        z.writestr(
            "[Content_Types].xml",
            '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        )
        z.writestr("word/document.xml", document_xml)
    return buf.getvalue()


W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'

# A zip bomb: 4 MiB of spaces in the main part, a few KiB packed. The tests
# read it with a 1 MiB limit; the mechanism is the one the 128 MiB limit uses.
write(
    "bomb.docx",
    docx_with(
        f"<w:document {W}><w:body><w:p><w:r><w:t>" + " " * (4 << 20) + "</w:t></w:r></w:p></w:body></w:document>"
    ),
)

# Billion laughs and an external entity in an FB2 book: the DTD must stay unread.
laughs = '<!ENTITY lol0 "lol">' + "".join(f'<!ENTITY lol{i} "' + f"&lol{i-1};" * 10 + '">' for i in range(1, 10))
write(
    "entities.fb2",
    (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        f'<!DOCTYPE FictionBook [{laughs}<!ENTITY xxe SYSTEM "file:///etc/passwd">]>\n'
        '<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0"><body><section>'
        "<p>Начало &lol9; середина &xxe; конец</p></section></body></FictionBook>"
    ).encode(),
)
write(
    "entities.html",
    (
        f'<!DOCTYPE html [{laughs}<!ENTITY xxe SYSTEM "file:///etc/passwd">]>\n'
        '<html><head><meta charset="utf-8"></head><body><p>Начало &lol9; середина &xxe; конец</p></body></html>'
    ).encode(),
)
write(
    "entities.docx",
    docx_with(
        f'<?xml version="1.0"?><!DOCTYPE w:document [{laughs}<!ENTITY xxe SYSTEM "file:///etc/passwd">]>'
        f"<w:document {W}><w:body><w:p><w:r><w:t>Начало &lol9; середина &xxe; конец</w:t></w:r></w:p></w:body></w:document>"
    ),
)

# A zip cut in half, as an interrupted download leaves it.
with open(DOCX, "rb") as f:
    whole = f.read()
write("truncated.docx", whole[: len(whole) // 2])


# A zip whose entries are encrypted (ZipCrypto): the local headers' flag bit 0
# set on a copy of a real document, as `zip -e` marks them.
def mark_encrypted(data):
    out = bytearray(data)
    for sig, off in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        i = out.find(sig)
        while i >= 0:
            flags = struct.unpack_from("<H", out, i + off)[0]
            struct.pack_into("<H", out, i + off, flags | 1)
            i = out.find(sig, i + 4)
    return bytes(out)


write("encrypted.docx", mark_encrypted(whole))

# An OpenDocument text saved with a password: its manifest carries the
# encryption data of content.xml (the content itself is then ciphertext).
with zipfile.ZipFile(ODT) as src:
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), src.read("mimetype"))
        z.writestr("content.xml", os.urandom(2048))
        z.writestr(
            "META-INF/manifest.xml",
            '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
            '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="4096">'
            '<manifest:encryption-data manifest:checksum-type="SHA1/1K" manifest:checksum="AAAA">'
            '<manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" manifest:initialisation-vector="AAAA"/>'
            '<manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:key-size="32" manifest:iteration-count="100000" manifest:salt="AAAA"/>'
            "</manifest:encryption-data></manifest:file-entry></manifest:manifest>",
        )
    write("password.odt", buf.getvalue())

# A Word document with a password is an OLE2 compound file whose stream is
# named EncryptedPackage: the header and that directory name are what tell it.
ole = bytearray(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 504)
ole += "EncryptedPackage".encode("utf-16-le") + b"\0" * 64
write("password.docx", bytes(ole))


# A PDF without a text layer: one page that only draws a rectangle, as a scan
# only draws its picture.
def pdf(objects):
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return out


draw = b"0 0 1 rg 100 100 200 300 re f"
write(
    "scan.pdf",
    pdf(
        [
            b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
            b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream",
        ]
    ),
)

# A page tree that claims a million blank pages: six levels of ten shared kids.
objs = [b"<< /Type /Catalog /Pages 2 0 R >>"]
levels = 6
for level in range(levels):
    n = len(objs) + 1
    kid = n + 1
    count = 10 ** (levels - level)
    parent = f"/Parent {n - 1} 0 R " if level else ""
    objs.append(
        f"<< /Type /Pages {parent}/Kids [{' '.join(f'{kid} 0 R' for _ in range(10))}] /Count {count} >>".encode()
    )
objs.append(f"<< /Type /Page /Parent {len(objs)} 0 R /MediaBox [0 0 612 792] >>".encode())
write("million-pages.pdf", pdf(objs))

# A real PDF whose cross-reference table points everywhere but at its objects.
with open(os.path.join(os.path.dirname(DOCX), "sci_0036.pdf"), "rb") as f:
    data = bytearray(f.read())
x = data.rfind(b"xref")
i = x
while True:
    i = data.find(b" 00000 n", i)
    if i < 0:
        break
    data[i - 10 : i] = b"0000000017"
    i += 8
write("broken-xref.pdf", bytes(data))

# RTF with braces that do not pair up.
write(
    "unbalanced.rtf",
    b"{\\rtf1\\ansi\\ansicpg1251 }}}\\'cd\\'e0\\'f7\\'e0\\'eb\\'ee }}{{{ \\'f1\\'e5\\'f0\\'e5\\'e4\\'e8\\'ed\\'e0 {\\b \\'ea\\'ee\\'ed\\'e5\\'f6",
)
# Nesting a million deep is made by the tests themselves: it is large but
# says nothing a generator could not.
