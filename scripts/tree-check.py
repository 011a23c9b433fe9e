#!/usr/bin/env python3
"""tree-check.py layers|unreferenced|test-only|files|frame|kit-names|words ROOT: keeps the source tree in order.

layers        every #include "folder/..." of a product folder names a folder
              at or below it in the layer order of ROOT/CMakeLists.txt
              (its zv_layer lines; the converters in convert/ stand on the
              layers up to diagnostics/, the program's main in app/ on
              every layer), and only kit/ includes the window and
              picture libraries (FLTK, Cairo, libpng, libjpeg, OpenJPEG);
unreferenced  every function defined in a product folder is used somewhere
              (product, tests, tools, benchmarks or fuzz targets) beyond its
              own definition and declarations; a routine the program keeps
              though nothing calls it says so in the comment above its
              definition with the words "nothing here calls it";
test-only     every function of a product folder that only the tests call
              says why it is kept in the comment above its definition, in
              a line "Only the tests call it: ..." (a test reset or reader)
              or "... only tests/<file> calls it" (a named routine);
files         no file git keeps in ROOT is a program's lock (*.LCK), a run
              log (*.LOG as the program and the converters name theirs, or
              a *.log outside tests/, where the tests keep logs they read),
              a merge or patch leftover (*.orig, *.rej), or a link whose
              target lies outside ROOT (an absolute one, or one climbing
              out with ..): each is a file of one machine or one run that
              a clone elsewhere must not get.
frame         the frame counter DSPSET.IFRAME is changed only in
              common/frame.cpp, through its named operations (a new
              picture, an empty one drawn, one frame on or back, a return
              to a frame kept): an assignment, an increment or its address
              taken anywhere else in a product folder is a finding (the
              tests and fuzz targets set it up freely).
kit-names     no name a kit/ header declares (an enumerator, a constant)
              is written in capitals only: that is how system headers name
              their macros, and one of them (<elf.h>'s EV_NONE) once took
              the place of a kit enumerator wherever <link.h> came first.
words         no product folder compares a text with a word of the command
              language as a plain string (`it == "DUMP"`, `"SHER" != nm`):
              a word is named through the checked word of common/words.h
              (`Word("DUMP")`, `WordStart`, `WordEnd`), which does not
              compile for a misspelt word.  A word is a text the tables of
              common/ (words.h, diagwords.h, fieldwords.h) hold, or one a
              pattern of theirs takes ("DAT+" of "DAT*"); numbers and single
              letters are not words.  A file's text that happens to be
              spelt as a word (a front bulletin's "LOWS") is compared on a
              line whose comment says "not a command word".  The folders
              are the layers that take the command language (not kit/,
              gempak/ or convert/, whose texts are their formats' words).

Each finding is printed as file:line and a reason; the check fails (status
1) when there is one.  The functions are listed by ctags (universal-ctags).
"""
import collections
import os
import re
import subprocess
import sys

PRODUCT = ["kit", "common", "data", "plot", "thermo", "gempak", "resources", "kernels", "executor",
           "display", "sounding", "diagnostics", "shell", "dialogs", "convert", "app", "program"]
OTHERS = ["tests", "tools", "bench", "fuzz"]
# The folders outside the layer libraries and what they stand on: the
# converters (convert/) on the objective analysis of the diagnostics and
# what is below it, the program's main (app/) on every layer.
ABOVE = {"convert": ["diagnostics"], "app": ["dialogs", "convert"]}
KIT_ONLY = re.compile(r'^\s*#\s*include\s*<(FL/|cairo|png\.h|jpeglib\.h|openjpeg)')
KEEP_MARK = "nothing here calls it"
TEST_ONLY_MARK = re.compile(r"Only the tests call it: \S|only tests/\S+( and tests/\S+)? calls? it")


def sources(root, folders):
    for folder in folders:
        top = os.path.join(root, folder)
        for dirpath, _, files in sorted(os.walk(top)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield folder, os.path.join(dirpath, f)


def layers(root):
    text = open(os.path.join(root, "CMakeLists.txt")).read()
    deps = {m.group(1): m.group(2).split() for m in re.finditer(r"^zv_layer\((\w+)([^)]*)\)", text, re.M)}
    for folder, under in ABOVE.items():
        if folder not in deps:
            deps[folder] = [d for d in under if d in deps or d in ABOVE]

    def below(layer):
        out = set()
        for d in deps.get(layer, []):
            out |= {d} | below(d)
        return out

    findings = []
    for folder, path in sources(root, [f for f in PRODUCT if os.path.isdir(os.path.join(root, f))]):
        allowed = below(folder) | {folder}
        for n, line in enumerate(open(path, errors="replace"), 1):
            m = re.match(r'\s*#\s*include\s*"([^/"]+)/', line)
            if (folder in deps and m and m.group(1) not in allowed and
                    os.path.isdir(os.path.join(root, m.group(1)))):
                findings.append(f"{os.path.relpath(path, root)}:{n}: {folder}/ includes {m.group(1)}/, "
                                f"which is not below it: {line.strip()}")
            if folder != "kit" and KIT_ONLY.match(line):
                findings.append(f"{os.path.relpath(path, root)}:{n}: only kit/ includes the window and "
                                f"picture libraries: {line.strip()}")
    return findings



def kept_files(root):
    """The files git keeps in ROOT (the index: what a commit takes), as
    (mode, path) pairs; None when ROOT is no git work tree."""
    run = subprocess.run(["git", "-C", root, "ls-files", "-s", "-z"], capture_output=True)
    if run.returncode != 0:
        return None
    out = []
    for entry in run.stdout.decode("utf-8", "replace").split("\0"):
        if entry:
            meta, path = entry.split("\t", 1)
            out.append((meta.split()[0], path))
    return out


def stray_files(root):
    kept = kept_files(root)
    if kept is None:
        print(f"tree-check files: {root} is no git work tree; nothing to check")
        return []
    findings = []
    for mode, path in kept:
        name = os.path.basename(path)
        if name.upper().endswith(".LCK"):
            findings.append(f"{path}: a program's lock file is committed")
        elif name.endswith(".LOG") or (name.lower().endswith(".log") and not path.startswith("tests/")):
            findings.append(f"{path}: a run log is committed")
        elif name.endswith((".orig", ".rej")):
            findings.append(f"{path}: a merge or patch leftover is committed")
        if mode == "120000":
            # a link: its target as git keeps it (the working file may be
            # missing or replaced)
            target = subprocess.run(["git", "-C", root, "cat-file", "blob", f":{path}"],
                                    capture_output=True).stdout.decode("utf-8", "replace")
            inside = os.path.normpath(os.path.join(os.path.dirname(path), target))
            if os.path.isabs(target) or inside == ".." or inside.startswith("../"):
                findings.append(f"{path}: a link points out of the tree: {target}")
    return findings


def comment_above(root, path, at):
    """The lines of a file and the comment lines right above its line `at`,
    nearest first."""
    lines = open(os.path.join(root, path), errors="replace").read().split("\n")
    k = at - 2
    comment = []
    while k >= 0 and lines[k].strip().startswith("//"):
        comment.append(lines[k])
        k -= 1
    return lines, comment

def unreferenced(root, test_only=False):
    product = [f for f in PRODUCT if os.path.isdir(os.path.join(root, f))]
    listing = subprocess.run(["ctags", "-R", "-x", "--languages=C++", "--kinds-C++=fp", "--extras=-q"] + product,
                             cwd=root, capture_output=True, text=True, check=True).stdout
    sites = collections.Counter()
    defs = {}
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) < 4:
            continue
        name, kind, at, path = parts[0], parts[1], parts[2], parts[3]
        if name.startswith(("operator", "~", "__")):
            continue
        sites[name] += 1
        if kind == "function":
            defs.setdefault(name, []).append((path, int(at)))
    uses = collections.Counter()
    product_uses = collections.Counter()
    tests_only = collections.Counter()
    word = re.compile(r"[A-Za-z_]\w*")
    for folder, path in sources(root, product + [f for f in OTHERS if os.path.isdir(os.path.join(root, f))]):
        text = re.sub(r"//[^\n]*", "", open(path, errors="replace").read())
        for w in word.findall(text):
            if w in defs:
                uses[w] += 1
                if folder in product:
                    product_uses[w] += 1
                elif folder != "tests":
                    tests_only[w] -= 1000000  # a tool, benchmark or fuzz target uses it
                else:
                    tests_only[w] += 1
    findings = []
    for name, places in sorted(defs.items()):
        if test_only:
            if product_uses[name] > sites[name] or tests_only[name] <= 0:
                continue
            path, at = places[0]
            lines, comment = comment_above(root, path, at)
            if TEST_ONLY_MARK.search(" ".join(c.strip("/ ") for c in reversed(comment))):
                continue
            findings.append(f"{path}:{at}: {name} is called only by tests; say why it is kept")
            continue
        if uses[name] > sites[name]:
            continue
        path, at = places[0]
        lines, comment = comment_above(root, path, at)
        if KEEP_MARK in " ".join(c.strip("/ ") for c in comment):
            continue
        # The sanitizer runtime and the standard library call these by name.
        if name in ("allocate", "deallocate", "construct", "destroy") or name.startswith("__"):
            continue
        # A start-up constructor runs before main without a call.
        if "constructor" in lines[at - 1]:
            continue
        findings.append(f"{path}:{at}: {name} is used nowhere")
    return findings


FRAME_OWNER = "common/frame.cpp"
# A member of the block changed: assigned, stepped or its address taken (the
# block's own declaration in common/mapwin.h names it bare, not as a member).
FRAME_WRITE = re.compile(r"[.>]\s*IFRAME\s*(?:[-+*/%|&^]?=(?!=)|\+\+|--)|(?:\+\+|--|&)\s*[\w.>-]*[.>]\s*IFRAME\b")


def frame_writes(root):
    findings = []
    for folder, path in sources(root, [f for f in PRODUCT if os.path.isdir(os.path.join(root, f))]):
        rel = os.path.relpath(path, root)
        if rel == FRAME_OWNER:
            continue
        for n, line in enumerate(open(path, errors="replace"), 1):
            code = line.split("//", 1)[0]
            if FRAME_WRITE.search(code):
                findings.append(f"{rel}:{n}: the frame counter IFRAME is changed outside {FRAME_OWNER}")
    return findings


# An enumerator or a constant of a kit header: "NAME = value" inside an
# enum, or "constexpr TYPE NAME =".
KIT_CAPS = re.compile(r"^\s*(?:(?:inline\s+)?constexpr\s+[\w:<>]+\s+)?([A-Z][A-Z0-9]*_[A-Z0-9_]*|[A-Z]{2,}[0-9]*)\s*=[^=]")


def kit_names(root):
    findings = []
    for folder, path in sources(root, ["kit"]):
        if not path.endswith(".h"):
            continue
        rel = os.path.relpath(path, root)
        for n, line in enumerate(open(path, errors="replace"), 1):
            m = KIT_CAPS.match(line.split("//", 1)[0])
            if m:
                findings.append(f"{rel}:{n}: {m.group(1)} is named in capitals only, as a system macro may be")
    return findings


WORD_TABLES = ["common/words.h", "common/diagwords.h", "common/fieldwords.h"]
# The map projection code of a latitude-longitude grid, which the contour
# bound pattern "LT*" would take.
NOT_WORDS = {"LTLN"}
NOT_WORD_MARK = "not a command word"
# The layers that take the command language: kit/ is below the tables, the
# GEMPAK reader (gempak/) and the GRIB converters (convert/) compare the
# words of those formats (GEMPAK's "LAST", GRIB's parameter names).
WORD_FOLDERS = [f for f in PRODUCT if f not in ("kit", "gempak", "convert", "resources", "app", "program")]
PLAIN_LITERAL = r'"([A-Za-z][A-Za-z0-9+*#?=-]*) *"'
PLAIN_COMPARE = re.compile(r"(?:==|!=)\s*" + PLAIN_LITERAL + r"|" + PLAIN_LITERAL + r"\s*(?:==|!=)")


def word_entries(root):
    entries = []
    for rel in WORD_TABLES:
        path = os.path.join(root, rel)
        if not os.path.exists(path):
            continue
        text = re.sub(r"//[^\n]*", "", open(path, errors="replace").read())
        for m in re.finditer(r"constexpr[^=;]*=\s*\{(.*?)\};", text, re.S):
            entries += [s.rstrip() for s in re.findall(r'"([^"]*)"', m.group(1))]
    return entries


def pattern_takes(pattern, w):
    """As pattern_takes in common/words.h: a trailing "*" any ending, "#" a
    digit, "?" any character but a blank; a pattern that begins with a
    wildcard or a digit names no word."""
    any_ending = pattern.endswith("*")
    p = pattern[:-1] if any_ending else pattern
    if not p or p[0] in "#?+" or p[0].isdigit():
        return False
    if not any_ending and not re.search(r"[#?]", p):
        return False
    if len(w) < len(p) or (not any_ending and len(w) != len(p)):
        return False
    return all((c.isdigit() if a == "#" else c != " " if a == "?" else a == c) for a, c in zip(p, w))


def plain_words(root):
    entries = word_entries(root)
    exact = set(entries)
    patterns = [e for e in entries if re.search(r"[*#?]", e)]

    def is_word(text):
        w = text.upper()
        return (len(w) > 1 and w not in NOT_WORDS and
                (w in exact or any(pattern_takes(p, w) for p in patterns)))

    findings = []
    for folder, path in sources(root, [f for f in WORD_FOLDERS if os.path.isdir(os.path.join(root, f))]):
        rel = os.path.relpath(path, root)
        if rel in WORD_TABLES:
            continue
        for n, line in enumerate(open(path, errors="replace"), 1):
            code, _, comment = line.partition("//")
            if NOT_WORD_MARK in comment:
                continue
            for m in PLAIN_COMPARE.finditer(code):
                w = m.group(1) or m.group(2)
                if is_word(w):
                    findings.append(f'{rel}:{n}: the word "{w}" is compared as a plain string; name it as Word("{w}")')
    return findings


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("layers", "unreferenced", "test-only", "files", "frame", "kit-names",
                                                 "words"):
        print(__doc__.strip().split("\n")[0], file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[2])
    findings = (layers(root) if sys.argv[1] == "layers" else
                stray_files(root) if sys.argv[1] == "files" else
                frame_writes(root) if sys.argv[1] == "frame" else
                kit_names(root) if sys.argv[1] == "kit-names" else
                plain_words(root) if sys.argv[1] == "words" else
                unreferenced(root, test_only=sys.argv[1] == "test-only"))
    for f in findings:
        print(f)
    print(f"tree-check {sys.argv[1]}: {len(findings)} finding(s)")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
