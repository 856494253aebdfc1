#!/usr/bin/python3
"""LibreOffice's own LanguageTool client against orna-server.

Starts orna-server on a free loopback port and Debian's LibreOffice headless
with a profile of its own, points the LanguageTool remote checker at the
server through the configuration provider, and calls doProofreading on every
paragraph of two corpus texts (the reader fixtures). The errors LibreOffice
returns must be the server's marks, each on a whole word. Exits 77 (skipped)
when LibreOffice or python3-uno is not installed.

Usage: libreoffice_client_test.py ORNA_SERVER SOURCE_DIR
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIP = 77

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.lang import Locale
except ImportError:
    print("пропущено: нет python3-uno (apt install python3-uno libreoffice-writer-nogui)")
    sys.exit(SKIP)

SOFFICE = shutil.which("soffice") or "/usr/lib/libreoffice/program/soffice"
if not os.path.exists(SOFFICE):
    print("пропущено: LibreOffice не установлен (apt install libreoffice-writer-nogui python3-uno)")
    sys.exit(SKIP)


def start_server(server, lists):
    """orna-server on a free port: a few random ports until one binds."""
    for _ in range(8):
        port = random.randint(20000, 60000)
        process = subprocess.Popen([server, "--lists", lists, "--port", str(port)], stderr=subprocess.PIPE)
        for _ in range(50):
            try:
                urllib.request.urlopen(f"http://127.0.0.1:{port}/v1/health", timeout=1).read()
                return process, port
            except OSError:
                if process.poll() is not None:
                    break
                time.sleep(0.1)
        process.kill()
        process.wait()
    raise RuntimeError("orna-server did not start")


def start_office(profile, pipe):
    process = subprocess.Popen(
        [
            SOFFICE,
            "--headless",
            "--invisible",
            "--nologo",
            "--norestore",
            "--nodefault",
            "--nolockcheck",
            "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
            f"--accept=pipe,name={pipe};urp;StarOffice.ComponentContext",
        ],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):  # up to a minute: the first start makes the profile
        try:
            return process, resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:
            if process.poll() is not None:
                raise RuntimeError("soffice ended before it answered")
            time.sleep(0.5)
    raise RuntimeError("soffice did not answer")


def configure_language_tool(context, base_url):
    provider = context.ServiceManager.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", context
    )
    node = PropertyValue()
    node.Name = "nodepath"
    node.Value = "/org.openoffice.Office.Linguistic/GrammarChecking/LanguageTool"
    access = provider.createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", (node,))
    access.setPropertyValue("BaseURL", base_url)
    access.setPropertyValue("IsEnabled", True)
    access.commitChanges()


def server_marks(port, paragraph):
    body = urllib.parse.urlencode({"text": paragraph, "language": "ru-RU"}).encode()
    answer = json.loads(urllib.request.urlopen(f"http://127.0.0.1:{port}/v2/check", data=body, timeout=30).read())
    return [(m["offset"], m["length"]) for m in answer["matches"]]


def utf16(text):
    return text.encode("utf-16-le")


def is_letter(unit):
    return unit.isalpha()


def main():
    server, source = sys.argv[1], sys.argv[2]
    lists = os.path.join(source, "lists")
    texts = [
        os.path.join(source, "tests/documents/fixtures/source", name) for name in ("jour_0117.txt", "sci_0036.txt")
    ]
    work = tempfile.mkdtemp()
    server_process = office = None
    failures = []
    try:
        server_process, port = start_server(server, lists)
        office, context = start_office(os.path.join(work, "profile"), f"orna_test_{os.getpid()}")
        configure_language_tool(context, f"http://127.0.0.1:{port}/v2")
        checker = context.ServiceManager.createInstanceWithContext(
            "org.openoffice.lingu.LanguageToolGrammarChecker", context
        )
        if checker is None:
            failures.append("no org.openoffice.lingu.LanguageToolGrammarChecker in this LibreOffice")
            return failures
        locale = Locale("ru", "RU", "")
        if not checker.hasLocale(locale):
            failures.append("LibreOffice's client does not take ru-RU from /v2/languages")
        paragraphs = errors = 0
        for path in texts:
            for number, paragraph in enumerate(open(path, encoding="cp1251").read().splitlines()):
                if not paragraph.strip():
                    continue
                result = checker.doProofreading(f"doc{number}", paragraph, locale, 0, len(paragraph), ())
                got = [(e.nErrorStart, e.nErrorLength) for e in result.aErrors]
                expected = server_marks(port, paragraph)
                if got != expected:
                    failures.append(
                        f"{os.path.basename(path)}, paragraph {number}: LibreOffice {got}, server {expected}"
                    )
                units = utf16(paragraph)
                for start, length in got:
                    word = units[2 * start : 2 * (start + length)].decode("utf-16-le")
                    before = units[2 * start - 2 : 2 * start].decode("utf-16-le") if start > 0 else " "
                    after = units[2 * (start + length) : 2 * (start + length) + 2].decode("utf-16-le") or " "
                    if not all(c.isalpha() or c.isdigit() for c in word) or before.isalpha() or after.isalpha():
                        failures.append(f"{os.path.basename(path)}, paragraph {number}: «{word}» is not a whole word")
                for e in result.aErrors:
                    if "группы" not in e.aFullComment + e.aShortComment:
                        failures.append(f"the error at {e.nErrorStart} carries no message of ours")
                paragraphs += 1
                errors += len(got)
        if errors == 0:
            failures.append("LibreOffice received no marks at all")
        print(f"LibreOffice checked {paragraphs} paragraphs and received {errors} marks")
    finally:
        if office is not None:
            try:
                context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context).terminate()
            except Exception:
                pass
            try:
                office.wait(timeout=20)
            except subprocess.TimeoutExpired:
                office.kill()
                office.wait()
        if server_process is not None:
            server_process.send_signal(signal.SIGTERM)
            server_process.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    failures = main()
    for failure in failures[:20]:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)
