#!/usr/bin/env python3
"""Writes platform/code_pages.inc: the Unicode code point of every byte above
0x7F in each single-byte code page the readers decode, as the C library's
iconv decodes it (so that a text reads as it always has, and no build needs
iconv at run time). A byte iconv does not map gets U+FFFD. The Cyrillic
pages the plain-text detector tells apart come first, in its order.

Run from the project folder: python3 tools/code_pages/generate.py
"""
import ctypes
import ctypes.util
import sys

# The readers' names and the iconv names they are read with.
PAGES = [
    ("windows-1251", "CP1251"),
    ("koi8-r", "KOI8-R"),
    ("cp866", "CP866"),
    ("maccyrillic", "MACCYRILLIC"),
    ("iso-8859-5", "ISO-8859-5"),
    ("koi8-u", "KOI8-U"),
    ("windows-1252", "CP1252"),
    ("iso-8859-1", "ISO-8859-1"),
    ("windows-1250", "CP1250"),
]

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [
    ctypes.c_void_p,
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t),
    ctypes.POINTER(ctypes.c_char_p),
    ctypes.POINTER(ctypes.c_size_t),
]
libc.iconv_close.argtypes = [ctypes.c_void_p]


def decode_byte(name: str, byte: int) -> int:
    cd = libc.iconv_open(b"UTF-32LE", name.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        sys.exit(f"iconv does not know {name}")
    try:
        inbuf = ctypes.create_string_buffer(bytes([byte]), 1)
        outbuf = ctypes.create_string_buffer(8)
        inp = ctypes.c_char_p(ctypes.addressof(inbuf))
        outp = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(1)
        outleft = ctypes.c_size_t(8)
        done = libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp), ctypes.byref(outleft))
        if done == ctypes.c_size_t(-1).value or outleft.value != 4:
            return 0xFFFD
        return int.from_bytes(outbuf.raw[:4], "little")
    finally:
        libc.iconv_close(cd)


def main() -> None:
    lines = [
        "// Made by tools/code_pages/generate.py from the C library's iconv; do not edit.",
        "// The code point of each byte 0x80..0xFF, one row of sixteen a line.",
    ]
    for canonical, iconv_name in PAGES:
        lines.append(f'{{"{canonical}", {{{{')
        for row in range(0x80, 0x100, 16):
            cells = ", ".join(f"0x{decode_byte(iconv_name, b):04X}" for b in range(row, row + 16))
            lines.append(f"    {cells},")
        lines.append("}}},")
    with open("platform/code_pages.inc", "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
