#!/usr/bin/env python3
"""tree-check.py layers|unreferenced|test-only ROOT: keeps the source tree in order.

layers        every #include "folder/..." of a product folder names a folder
              at or below it in the layer order of ROOT/CMakeLists.txt
              (its zv_layer lines), and only kit/ includes the window and
              picture libraries (FLTK, Cairo, libpng, libjpeg, OpenJPEG);
unreferenced  every function defined in a product folder is used somewhere
              (product, tests, tools, benchmarks or fuzz targets) beyond its
              own definition and declarations; a routine the program keeps
              though nothing calls it says so in the comment above its
              definition with the words "nothing here calls it";
test-only     every function of a product folder that only the tests call
              says why it is kept in the comment above its definition, in
              a line "Only the tests call it: ..." (a test reset or reader)
              or "... only tests/<file> calls it" (a named routine).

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


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("layers", "unreferenced", "test-only"):
        print(__doc__.strip().split("\n")[0], file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[2])
    findings = (layers(root) if sys.argv[1] == "layers" else
                unreferenced(root, test_only=sys.argv[1] == "test-only"))
    for f in findings:
        print(f)
    print(f"tree-check {sys.argv[1]}: {len(findings)} finding(s)")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
