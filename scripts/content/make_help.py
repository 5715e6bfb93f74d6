#!/usr/bin/python3
"""Builds the help archive from one Markdown source per topic, and checks the sources.

  make_help.py --out ARCHIVE     writes the archive (the build runs this; a topic without its source gets a
                                 page that says so, so that a half-written help still builds)
  make_help.py --check           reports every fault of the sources and exits 1 when there is one: a topic of
                                 the help-context table (src/core/HelpFiles.cpp) without its page, a page with
                                 fewer than MIN_WORDS words of its own, two pages sharing more than a third of
                                 their text, a link to a topic that does not exist, a reference not in the
                                 "Author (Year). Title. Journal" form, a construct the converter does not know

Sources: resources/help/pages/<topic>.md, the topic's name with "%2F" as "/" and ".md" for ".htm". The
Markdown understood is small on purpose (headings, paragraphs, one-level lists, pipe tables, code blocks,
bold, italic, code, links, and the inline tags sub, sup and br); anything else is reported by --check.
"""
import argparse
import html
import json
import os
import re
import sys

from make_archives import write_zip

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
PAGES = os.path.join(REPO, "resources", "help", "pages")
MIN_WORDS = 250
SHARED_LIMIT = 1.0 / 3.0
SHINGLE = 8


# Pages that windows open by their name, not through a context of the table.
PAGES_BY_NAME = ["Display_Results_in_XL_CSV_Text.htm", "Citing_Kest.htm", "Rizivoz_Divergence_Times.htm",
                 "Little_Bootstraps.htm", "DeduRoda_ML.htm", "Evolutionary_Sparse_Learning.htm",
                 "Tumour_Clone_Phylogeny.htm", "ZEZI_Imputation.htm", "Dorir_Ozodu_Model_Test.htm",
                 "Quarvest_Divergence_Times.htm"]


def help_topics():
    """The distinct topics of the help-context table in table order, then the default page and the pages that
    windows open by name."""
    source = open(os.path.join(REPO, "src", "core", "HelpFiles.cpp")).read()
    macros = dict(re.findall(r'#define (\w+) "([^"]*)"', source))
    topics = []
    for macro, name in re.findall(r'\{\d+, (?:(\w+) )?"([^"]+)"\}', source):
        topic = macros.get(macro, "") + name
        if topic not in topics:
            topics.append(topic)
    header = open(os.path.join(REPO, "src", "core", "HelpFiles.h")).read()
    default = re.search(r'kDefaultHelpTopic = "([^"]+)"', header).group(1)
    for page in [default] + PAGES_BY_NAME:
        if page not in topics:
            topics.append(page)
    return topics


def entry_of(topic):
    return topic.replace("%2F", "/")


def source_of(topic, pages=PAGES):
    return os.path.join(pages, entry_of(topic)[:-4] + ".md")


# ---- Markdown ----------------------------------------------------------------------------------------------

INLINE_TAGS = re.compile(r"</?(sub|sup)>|<br\s*/?>")
ENTITY = re.compile(r"&(#\d+|#x[0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);")


class Page:
    def __init__(self, topic, text, source=None):
        self.topic = topic
        self.source = source or source_of(topic)
        self.entry = entry_of(topic)
        self.title = ""
        self.html = ""
        self.links = []          # internal link targets (entries, without anchors)
        self.references = []     # the items of the References section, as plain text
        self.prose = []          # plain text outside See also and References, for the word checks
        self.faults = []
        self.convert(text)

    def fault(self, line_no, what):
        self.faults.append("%s:%d: %s" % (os.path.relpath(self.source, REPO), line_no, what))

    def href(self, target, line_no):
        if re.match(r"^(https?|mailto):", target):
            return target
        path, _, anchor = target.partition("#")
        if not path.endswith(".htm") or ".." in path or path.startswith("/"):
            self.fault(line_no, "link target %r is not a topic path ending in .htm" % target)
        self.links.append((path, line_no))
        up = "../" * self.entry.count("/")
        return up + path + ("#" + anchor if anchor else "")

    def inline(self, text, line_no):
        """Escapes the text and turns the inline markup into HTML; returns (html, plain text)."""
        out, plain = [], []
        pos = 0
        pattern = re.compile(r"`([^`]+)`|\*\*(.+?)\*\*|\*([^*\s][^*]*?)\*|\[([^\]]+)\]\(((?:[^()\s]|\([^()\s]*\))+)\)|"
                             r"</?(?:sub|sup)>|<br\s*/?>|&(?:#\d+|#x[0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);")
        for m in pattern.finditer(text):
            out.append(html.escape(text[pos:m.start()], quote=False))
            plain.append(text[pos:m.start()])
            pos = m.end()
            if m.group(1) is not None:
                out.append("<code>%s</code>" % html.escape(m.group(1), quote=False))
                plain.append(m.group(1))
            elif m.group(2) is not None:
                h, p = self.inline(m.group(2), line_no)
                out.append("<b>%s</b>" % h)
                plain.append(p)
            elif m.group(3) is not None:
                h, p = self.inline(m.group(3), line_no)
                out.append("<i>%s</i>" % h)
                plain.append(p)
            elif m.group(4) is not None:
                h, p = self.inline(m.group(4), line_no)
                out.append('<a href="%s">%s</a>' % (html.escape(self.href(m.group(5), line_no)), h))
                plain.append(p)
            elif m.group(0).startswith("&"):
                out.append(m.group(0))
                plain.append(html.unescape(m.group(0)))
            else:
                out.append(m.group(0))
                plain.append(" " if m.group(0).startswith("<br") else "")
        rest = text[pos:]
        out.append(html.escape(rest, quote=False))
        plain.append(rest)
        joined = "".join(plain)
        if re.search(r"<[A-Za-z/]", joined):
            self.fault(line_no, "HTML other than sub, sup and br")
        return "".join(out), joined

    def convert(self, text):
        lines = text.split("\n")
        body = []
        section = ""
        para = []          # (text, line)
        items = None       # (kind, [(text, line)])
        i = 0

        def keep(plain):
            if section not in ("see also", "references"):
                self.prose.append(plain)

        def flush_para():
            nonlocal para
            if para:
                h, p = self.inline(" ".join(t for t, _ in para), para[0][1])
                body.append("<p>%s</p>" % h)
                keep(p)
                para = []

        def flush_items():
            nonlocal items
            if items:
                kind, entries = items
                body.append("<%s>" % kind)
                for t, n in entries:
                    h, p = self.inline(t, n)
                    body.append("<li>%s</li>" % h)
                    keep(p)
                    if section == "references":
                        self.references.append((p, n))
                body.append("</%s>" % kind)
                items = None

        if not lines or not lines[0].startswith("# "):
            self.fault(1, "the first line must be '# Title'")
        else:
            self.title = lines[0][2:].strip()
            i = 1
        while i < len(lines):
            line = lines[i].rstrip()
            n = i + 1
            i += 1
            if line.startswith("```"):
                flush_para()
                flush_items()
                block = []
                while i < len(lines) and not lines[i].startswith("```"):
                    block.append(lines[i])
                    i += 1
                if i >= len(lines):
                    self.fault(n, "code block without its closing ```")
                i += 1
                body.append("<pre>%s</pre>" % html.escape("\n".join(block), quote=False))
                keep(" ".join(block))
                continue
            if not line.strip():
                flush_para()
                continue
            heading = re.match(r"^(#{2,3}) (.+)$", line)
            if heading:
                flush_para()
                flush_items()
                level = len(heading.group(1))
                h, p = self.inline(heading.group(2), n)
                anchor = re.sub(r"[^a-z0-9]+", "-", p.lower()).strip("-")
                body.append('<h%d id="%s">%s</h%d>' % (level, anchor, h, level))
                if level == 2:
                    section = p.strip().lower()
                keep(p)
                continue
            if line.startswith("# "):
                self.fault(n, "a second '# ' title; sections are '## '")
                continue
            if line.startswith("|"):
                flush_para()
                flush_items()
                rows = [(line, n)]
                while i < len(lines) and lines[i].startswith("|"):
                    rows.append((lines[i].rstrip(), i + 1))
                    i += 1
                if len(rows) < 2 or not re.match(r"^\|(\s*:?-+:?\s*\|)+$", rows[1][0]):
                    self.fault(n, "a table needs a '|---|' line after its header row")
                    continue
                width = rows[0][0].count("|") - 1
                body.append("<table>")
                for k, (row, rn) in enumerate(rows):
                    if k == 1:
                        continue
                    cells = [c.strip() for c in row.strip().strip("|").split("|")]
                    if len(cells) != width:
                        self.fault(rn, "table row with %d cells where the header has %d" % (len(cells), width))
                    tag = "th" if k == 0 else "td"
                    rendered = []
                    for c in cells:
                        h, p = self.inline(c, rn)
                        rendered.append("<%s>%s</%s>" % (tag, h, tag))
                        keep(p)
                    body.append("<tr>%s</tr>" % "".join(rendered))
                body.append("</table>")
                continue
            bullet = re.match(r"^(-|\d+\.) (.+)$", line)
            if bullet:
                flush_para()
                kind = "ul" if bullet.group(1) == "-" else "ol"
                if items and items[0] != kind:
                    flush_items()
                if not items:
                    items = (kind, [])
                items[1].append((bullet.group(2), n))
                continue
            if items and line.startswith("  "):
                text_, ln = items[1][-1]
                items[1][-1] = (text_ + " " + line.strip(), ln)
                continue
            if line.startswith((" ", "\t")) and not items:
                self.fault(n, "indented text outside a list (use a ``` block for preformatted text)")
            flush_items()
            para.append((line.strip(), n))
        flush_para()
        flush_items()
        self.html = "\n".join(body)


def render(page):
    up = "../" * page.entry.count("/")
    return ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%s</title>\n"
            "<link rel=\"stylesheet\" href=\"%shelp.css\">\n</head>\n<body>\n<h1>%s</h1>\n%s\n"
            "<p class=\"back\"><a href=\"%sFirst_Time_User.htm\">Getting started</a> &middot; "
            "<a href=\"%sindex.htm\" target=\"_top\">Contents and search</a></p>\n</body>\n</html>\n"
            % (html.escape(page.title), up, html.escape(page.title), page.html, up, up))


def missing_page(topic):
    base = entry_of(topic).split("/")[-1][:-4].replace("_", " ")
    return Page(topic, "# %s\n\nThis help page has not been written yet.\n" % base)


def load_pages(topics, folder=PAGES):
    pages, missing = [], []
    for topic in topics:
        path = source_of(topic, folder)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                pages.append(Page(topic, f.read(), path))
        else:
            missing.append(topic)
            pages.append(missing_page(topic))
    return pages, missing


# ---- The index page ----------------------------------------------------------------------------------------

INDEX = """<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Kest Help</title>
<link rel="stylesheet" href="help.css">
<style>
html, body { height: 100%%; }
body { margin: 0; display: flex; }
nav { width: 250px; min-width: 200px; overflow-y: auto; border-right: 1px solid #d0d0d0; padding: 8px;
      background: #f4f6f8; box-sizing: border-box; }
nav h2 { margin: 4px 0 8px 0; }
nav .find { position: sticky; top: -8px; background: #f4f6f8; padding: 8px 0 4px 0; margin-top: -8px; }
nav input { width: 100%%; box-sizing: border-box; padding: 4px; font-size: 13px; margin-bottom: 4px; }
nav a { display: block; padding: 2px 0; font-size: 12px; }
nav .hit { margin-bottom: 6px; }
nav .hit span { display: block; font-size: 11px; color: #555; }
nav .none { font-size: 12px; color: #555; }
iframe { flex: 1; border: 0; height: 100%%; }
@media (max-width: 760px) {
  body { flex-direction: column; }
  nav { width: auto; min-width: 0; max-height: 32%%; border-right: 0; border-bottom: 1px solid #d0d0d0; }
}
</style>
</head>
<body>
<nav>
<div class="find">
<h2>Kest Help</h2>
<input id="search" type="search" placeholder="Search the help" aria-label="Search the help">
</div>
<div id="results"></div>
<div id="contents">
%s</div>
</nav>
<iframe id="topic" name="topic" src="First_Time_User.htm"></iframe>
<script>
var PAGES = %s;
// The page is opened as index.htm#t=<topic>, folders in the topic written %%2F.
(function () {
  "use strict";
  function show() {
    var m = /[#&]t=([^&]*)/.exec(window.location.hash);
    if (!m) return;
    var topic = decodeURIComponent(m[1]);
    if (/^([A-Za-z0-9_().\\-]+\\/)*[A-Za-z0-9_().\\-]+\\.htm$/.test(topic) && topic.indexOf("..") < 0) {
      document.getElementById("topic").src = topic;
    }
  }
  // Every word of the query must occur in the page; pages whose title holds the words come first.
  function search(query) {
    var words = query.toLowerCase().split(/\\s+/).filter(function (w) { return w.length > 0; });
    var results = document.getElementById("results");
    var contents = document.getElementById("contents");
    results.textContent = "";
    if (words.length === 0) { contents.style.display = ""; return; }
    contents.style.display = "none";
    var hits = [];
    PAGES.forEach(function (p) {
      var title = p.title.toLowerCase(), score = 0;
      for (var i = 0; i < words.length; ++i) {
        var at = p.text.indexOf(words[i]);
        if (at < 0 && title.indexOf(words[i]) < 0) return;
        score += (title.indexOf(words[i]) >= 0 ? 100 : 0) + p.text.split(words[i]).length - 1;
      }
      hits.push({ page: p, score: score });
    });
    hits.sort(function (a, b) { return b.score - a.score || a.page.title.localeCompare(b.page.title); });
    if (hits.length === 0) {
      var none = document.createElement("div");
      none.className = "none";
      none.textContent = "No page holds every word of the search.";
      results.appendChild(none);
    }
    hits.forEach(function (h) {
      var div = document.createElement("div"), a = document.createElement("a"), span = document.createElement("span");
      div.className = "hit";
      a.href = h.page.entry;
      a.target = "topic";
      a.textContent = h.page.title;
      var at = Math.max(0, h.page.text.indexOf(words[0]) - 40);
      span.textContent = (at > 0 ? "..." : "") + h.page.text.substr(at, 120) + "...";
      div.appendChild(a);
      div.appendChild(span);
      results.appendChild(div);
    });
  }
  document.getElementById("search").addEventListener("input", function (e) { search(e.target.value); });
  window.addEventListener("hashchange", show);
  show();
})();
</script>
</body>
</html>
"""

CSS = """body { font-family: "Open Sans", Arial, Helvetica, sans-serif; font-size: 14px; line-height: 1.45; color: #222;
       margin: 16px 24px; max-width: 60em; }
h1 { font-size: 20px; color: #1f4e79; border-bottom: 1px solid #d0d0d0; padding-bottom: 4px; }
h2 { font-size: 16px; color: #1f4e79; margin-top: 20px; }
h3 { font-size: 14px; color: #1f4e79; }
a { color: #1f4e79; text-decoration: none; }
a:hover { text-decoration: underline; }
code, pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 13px; }
pre { background: #f4f6f8; padding: 8px; border: 1px solid #e0e4e8; overflow-x: auto; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { border: 1px solid #d0d0d0; padding: 3px 8px; text-align: left; vertical-align: top; }
th { background: #f4f6f8; }
p.back { margin-top: 24px; font-size: 12px; border-top: 1px solid #e0e4e8; padding-top: 6px; }
"""


def plain_text(page):
    return re.sub(r"\s+", " ", " ".join(page.prose)).strip()


def index_page(pages):
    contents = "".join('<a href="%s" target="topic">%s</a>\n' % (html.escape(p.entry), html.escape(p.title))
                       for p in sorted(pages, key=lambda p: p.title.lower()))
    search = [{"entry": p.entry, "title": p.title, "text": plain_text(p).lower()} for p in pages]
    data = json.dumps(search, ensure_ascii=True, separators=(",", ":")).replace("</", "<\\/")
    return INDEX % (contents, data)


def build(out):
    pages, _ = load_pages(help_topics())
    entries = {"index.htm": index_page(pages), "help.css": CSS}
    for p in pages:
        entries[p.entry] = render(p)
    write_zip(out, entries)


# ---- Checks ------------------------------------------------------------------------------------------------

def words(text):
    return re.findall(r"[A-Za-z0-9][A-Za-z0-9'\-]*", text.lower())


REFERENCE = re.compile(r"^[A-Z][^()]*\(\d{4}[a-z]?\)\. .+\. .+")


def check(topics, folder=PAGES):
    """Every fault of the page sources in the folder, as lines naming the file (and line)."""
    pages, missing = load_pages(topics, folder)
    faults = ["%s: no page for topic %s" % (os.path.relpath(source_of(t, folder), REPO), t) for t in missing]
    entries = {p.entry for p in pages}
    known_sources = {os.path.normpath(source_of(t, folder)) for t in topics}
    for root, _, files in os.walk(folder):
        for f in files:
            path = os.path.normpath(os.path.join(root, f))
            if path not in known_sources:
                faults.append("%s: a page of no topic in the help-context table" % os.path.relpath(path, REPO))
    written = [p for p in pages if p.topic not in missing]
    shingles = {}
    for p in written:
        faults.extend(p.faults)
        if not p.title:
            continue
        for target, line in p.links:
            if target not in entries:
                p.fault(line, "link to %s, which is no topic" % target)
                faults.append(p.faults.pop())
        for ref, line in p.references:
            if not REFERENCE.match(ref.strip()):
                p.fault(line, "reference not in the form 'Author A. (Year). Title. Journal': %s" % ref[:60])
                faults.append(p.faults.pop())
        w = words(" ".join(p.prose))
        if len(w) < MIN_WORDS:
            faults.append("%s: %d words outside See also and References (at least %d)"
                          % (os.path.relpath(p.source, REPO), len(w), MIN_WORDS))
        shingles[p.topic] = {tuple(w[k:k + SHINGLE]) for k in range(max(0, len(w) - SHINGLE + 1))}
    listed = list(shingles.items())
    for a in range(len(listed)):
        ta, sa = listed[a]
        for b in range(a + 1, len(listed)):
            tb, sb = listed[b]
            if not sa or not sb:
                continue
            shared = len(sa & sb) / min(len(sa), len(sb))
            if shared > SHARED_LIMIT:
                faults.append("%s and %s share %.0f%% of their text (at most a third)"
                              % (entry_of(ta), entry_of(tb), 100 * shared))
    return faults


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", help="the archive to write")
    parser.add_argument("--check", action="store_true", help="check the sources")
    args = parser.parse_args()
    if not args.out and not args.check:
        parser.error("give --out ARCHIVE or --check")
    status = 0
    if args.out:
        build(args.out)
    if args.check:
        topics = help_topics()
        faults = check(topics)
        for f in faults:
            print(f)
        print("%d topics, %d faults" % (len(topics), len(faults)))
        status = 1 if faults else 0
    sys.exit(status)
