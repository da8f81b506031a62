#!/usr/bin/env python3
"""Every reference in the documentation a user gets points at something the
installation holds: the links between the help pages and their anchors, the
manual pages that the help pages, the manuals and the user's guide name, the
files of ours they name, and the sections they send the reader to.

    references_test.py BUILD_DIR

The build is installed under /usr into a scratch folder (DESTDIR), as the
package lays it out, and the installed documents are read from there.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile
from html.parser import HTMLParser
from pathlib import Path

# Names of our programs and pages: a reference to one of these must resolve.
OURS = re.compile(r"(corvane[\w-]*|dialgate|readyscan)")
MAN_REFERENCE = re.compile(r"\b([a-z][\w.-]*)\s?\(([1-8])\)")
# An absolute path of ours: below /usr or /etc, naming one of our programs or
# folders.
OUR_PATH = re.compile(r"(?<![\w~.])(/(?:usr|etc)/[\w./+-]*(?:corvane|dialgate|readyscan)[\w./+-]*)")
MAN_SECTION = re.compile(r"\bsection ([A-Z][A-Z ]*[A-Z]) of ([a-z][\w.-]*)\(([1-8])\)")
GUIDE_SECTION = re.compile(r'"([^"]+)" in the user\'s guide')
GUIDE_ANCHOR = re.compile(r"\]\(#([\w-]+)\)")


class Page(HTMLParser):
    """The links and the anchors of one HTML page."""

    def __init__(self, text):
        super().__init__()
        self.links, self.anchors = [], set()
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.links.append(value)
            if name == "id" or (tag == "a" and name == "name"):
                self.anchors.add(value)


def plain_troff(text):
    """Manual page source as a reader sees its words: fonts and escapes gone."""
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\e", "\\").replace("\\&", "")
    text = re.sub(r"^\.[A-Z]{1,2}\b ?", "", text, flags=re.M)
    return text.replace('"', "")


def one_line(text):
    return re.sub(r"\s+", " ", text)


def guide_slug(heading):
    """The anchor a Markdown renderer gives a heading."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def install(build, root):
    environment = dict(os.environ, DESTDIR=str(root))
    subprocess.run(["cmake", "--install", str(build), "--prefix", "/usr"], env=environment,
                   check=True, stdout=subprocess.DEVNULL)


class Checker:
    def __init__(self, root):
        self.root = root
        self.problems = []
        self.man_dir = root / "usr/share/man"

    def fail(self, where, what):
        self.problems.append(f"{where}: {what}")

    def man_page(self, name, section):
        return self.man_dir / f"man{section}" / f"{name}.{section}.gz"

    def check_help_pages(self, folder):
        pages = {path.name: Page(path.read_text(encoding="utf-8")) for path in sorted(folder.glob("*.html"))}
        if not pages:
            self.fail(folder, "no help pages are installed")
        for name, page in pages.items():
            for link in page.links:
                if re.match(r"^[a-z]+:", link):
                    if not link.startswith(("http:", "https:", "mailto:")):
                        self.fail(name, f"link {link} leaves the help pages for a file of the machine")
                    continue
                target, _, anchor = link.partition("#")
                target = target or name
                if target not in pages:
                    self.fail(name, f"link {link}: no help page {target} is installed")
                elif anchor and anchor not in pages[target].anchors:
                    self.fail(name, f"link {link}: {target} has no anchor {anchor}")

    def check_text(self, where, text, guide_headings):
        text = one_line(text)
        for name, section in sorted(set(MAN_REFERENCE.findall(text))):
            if OURS.fullmatch(name) and not self.man_page(name, section).is_file():
                self.fail(where, f"names the manual page {name}({section}), which is not installed")
        for path in sorted({found.rstrip(".,:;") for found in OUR_PATH.findall(text)}):
            if not (self.root / path.lstrip("/")).exists():
                self.fail(where, f"names {path}, which is not installed")
        for section, name, number in MAN_SECTION.findall(text):
            page = self.man_page(name, number)
            if page.is_file():
                headings = re.findall(r"^\.SH (.+)$", gzip.open(page, "rt").read(), flags=re.M)
                if section not in [h.strip('"') for h in headings]:
                    self.fail(where, f"names the section {section} of {name}({number}), which it does not have")
        for heading in GUIDE_SECTION.findall(text):
            if heading not in guide_headings:
                self.fail(where, f'names the section "{heading}" of the user\'s guide, which it does not have')
        if re.search(r"\bREADME\b", text) and not list((self.root / "usr/share/doc/corvane").glob("README*")):
            self.fail(where, "names a README, and none is installed")


def main():
    build = Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="corvane-docs-test.") as scratch:
        root = Path(scratch)
        install(build, root)
        checker = Checker(root)

        guide_file = root / "usr/share/doc/corvane/user-guide.md.gz"
        if not guide_file.is_file():
            checker.fail(guide_file, "the user's guide is not installed")
            guide = ""
        else:
            guide = gzip.open(guide_file, "rt", encoding="utf-8").read()
        headings = [h.strip() for h in re.findall(r"^#+ (.+)$", guide, flags=re.M)]
        for anchor in GUIDE_ANCHOR.findall(guide):
            if anchor not in [guide_slug(h) for h in headings]:
                checker.fail("user-guide.md", f"link #{anchor}: no section has that anchor")
        checker.check_text("user-guide.md", guide, headings)

        help_folder = root / "usr/share/corvane/help"
        checker.check_help_pages(help_folder)
        for page in sorted(help_folder.glob("*.html")):
            text = re.sub(r"<[^>]+>", "", page.read_text(encoding="utf-8"))
            checker.check_text(page.name, text, headings)

        manuals = sorted(checker.man_dir.glob("man?/*.gz"))
        if not manuals:
            checker.fail(checker.man_dir, "no manual pages are installed")
        for manual in manuals:
            checker.check_text(manual.name, plain_troff(gzip.open(manual, "rt").read()), headings)

        for example in sorted((root / "etc/corvane").glob("*")) + sorted(
                (root / "usr/share/doc/corvane/examples").glob("*")):
            comments = "\n".join(line for line in example.read_text().splitlines() if line.startswith(";"))
            checker.check_text(str(example.relative_to(root)), comments, headings)

    for problem in checker.problems:
        print(f"FAIL: {problem}")
    if checker.problems:
        return 1
    print(f"every reference resolves: {len(manuals)} manual pages, the help pages, the user's guide")
    return 0


if __name__ == "__main__":
    sys.exit(main())
