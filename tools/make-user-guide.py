#!/usr/bin/python3
"""Writes one edition of the user guide as a PDF: the Markdown source of one
language, the edition's style sheet, and the signal-flow diagram in place of
the line [[signal-flow]]. Uses Debian's python3-markdown and weasyprint."""

import argparse
import os
import re
import sys

import markdown
from weasyprint import HTML

TITLES = {
    "en": "R46 Tarnwell User Guide",
    "de": "R46 Tarnwell Benutzerhandbuch",
    "ja": "R46 Tarnwell ユーザーガイド",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--diagram", required=True)
    parser.add_argument("--language", required=True, choices=sorted(TITLES))
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    with open(args.source, encoding="utf-8") as f:
        text = f.read().replace("{{version}}", args.version)

    with open(args.style, encoding="utf-8") as f:
        style = f.read()

    with open(args.diagram, encoding="utf-8") as f:
        diagram = f.read()

    body = markdown.markdown(text, extensions=["tables", "attr_list", "toc", "sane_lists", "md_in_html"],
                             extension_configs={"toc": {"toc_depth": "2-2"}})

    # The diagram carries the edition's colours: its own <style> holds the
    # style sheet, whose diagram rules apply inside it.
    diagram = diagram.replace("<!--style-->", "<style>" + style_for_svg(args.style) + "</style>")
    body = re.sub(r"<p>\[\[signal-flow\]\]</p>", lambda _: '<figure class="diagram">' + diagram + "</figure>", body)

    document = (
        '<!DOCTYPE html><html lang="{lang}"><head><meta charset="utf-8">'
        "<title>{title}</title>"
        '<meta name="generator" content="R46 Tarnwell {version}">'
        '<link rel="stylesheet" href="{style}">'
        "</head><body>{body}</body></html>"
    ).format(lang=args.language, title=TITLES[args.language], version=args.version,
             style=os.path.basename(args.style), body=body)

    # Written beside the target and moved into place, so that an interrupted
    # build never leaves half a guide behind.
    temporary = args.output + ".part"
    HTML(string=document, base_url=os.path.dirname(os.path.abspath(args.style)) + "/").write_pdf(temporary)
    os.replace(temporary, args.output)
    return 0


def style_for_svg(path):
    """The style sheet with its imports inlined: the diagram's rules may sit in
    an imported sheet."""
    folder = os.path.dirname(os.path.abspath(path))
    with open(path, encoding="utf-8") as f:
        css = f.read()

    def inline(match):
        return style_for_svg(os.path.join(folder, match.group(1)))

    return re.sub(r'@import\s+"([^"]+)"\s*;', inline, css)


if __name__ == "__main__":
    sys.exit(main())
