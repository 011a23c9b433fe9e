#!/usr/bin/env python3
"""name-index.py [ROOT]: prints the index of the program's capitalised names.

One line per routine (a function whose name is written in capitals, defined
at the top level of a product source file) and per global block (an inline
variable in capitals in common/): the name, where it is defined
(file:line) and the first line of the comment above it (else of the
comment on its declaration in a header: at the end of the declaration's
line, or above it or above a group of declarations alike but for the
name that it stands in), so that a reader
meeting DOQCON or GRIDHDR in the code finds it and what it is for.  It reads
the sources as they are, so the index is never out of date; a test runs it
and checks that the names it must know are where they are.
"""
import os
import re
import sys

# The product's folders, lowest layer first (tools/, tests/ and bench/ are
# not the product).
FOLDERS = ["kit", "common", "data", "plot", "thermo", "gempak", "kernels", "executor", "display",
           "sounding", "diagnostics", "shell", "dialogs", "convert", "app", "program"]

# A routine's definition: a return type, the name in capitals, "(", at the
# start of a line (not a call, which is indented or follows "=" or "return").
ROUTINE = re.compile(r"^(?:[A-Za-z_][\w:<>,]*[\s\*&]+)+\*?&?([A-Z][A-Z0-9_]{1,})\s*\(")
# A global block: "inline SomeBlock NAME;" (common/).
BLOCK = re.compile(r"^inline\s+([\w:<>, ]+?)\s+([A-Z][A-Z0-9_]{1,})\s*(?:\{[^;]*\})?;")


def first_comment_line(lines, at):
    """The first line of the // comment block just above line `at` (0-based)."""
    k = at - 1
    while k >= 0 and lines[k].strip().startswith("//"):
        k -= 1
    for j in range(k + 1, at):
        text = lines[j].strip()[2:].strip()
        if text.strip("-=* ") and not re.fullmatch(r"[-=*]{4,}.*", text):
            return text
    return ""


def declaration_comment(lines, at):
    """The comment of a routine's declaration in a header (line `at`,
    0-based): the comment at the end of its line, else the first line of
    the comment block above it, or above the group of declarations it
    stands in (declarations one under another, no blank line between,
    share the comment above the first of them)."""
    trailing = re.search(r";\s*//\s*(\S.*)$", lines[at])
    if trailing:
        return trailing.group(1).strip()
    k = at - 1
    while k >= 0 and lines[k].strip() and not lines[k].strip().startswith(("//", "#", "}", "namespace")) \
            and not lines[k].rstrip().endswith(("{", "public:", "private:")):
        k -= 1
    # The first declaration of a namespace: the comment above the namespace
    # (a header of one routine describes it there).
    if k >= 0 and re.match(r"\s*$|namespace\s+\w+\s*\{\s*$", lines[k]):
        j = k
        while j >= 0 and not lines[j].strip():
            j -= 1
        if j >= 0 and re.match(r"namespace\s+\w+\s*\{\s*$", lines[j]):
            j -= 1
            while j >= 0 and not lines[j].strip():
                j -= 1
            if j >= 0 and lines[j].strip().startswith("//") and j < k:
                k = j
    if k < 0 or not lines[k].strip().startswith("//"):
        return ""
    # the declaration's own line and the lines it goes on over
    end = at
    while end + 1 < len(lines) and ";" not in lines[end]:
        end += 1
    # Only a group of one kind shares the comment: declarations alike but
    # for the name (the K index and the total totals, taking the same
    # operands); above a routine of another shape the comment is that
    # routine's own.
    group = " ".join(l for l in lines[k + 1:end + 1] if l.strip() and not l.strip().startswith("namespace")).split(";")
    shapes = {re.sub(r"\s+", "", re.sub(r"\b[A-Z][A-Z0-9_]+\s*\(", "NAME(", d, count=1))
              for d in group if d.strip()}
    return first_comment_line(lines, k + 1) if len(shapes) == 1 else ""


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    seen = {}
    declared = {}  # a routine's comment at its declaration in a header
    for folder in FOLDERS:
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for dirpath, _, files in sorted(os.walk(top)):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as fh:
                    lines = fh.read().split("\n")
                for n, line in enumerate(lines):
                    if f.endswith(".h"):
                        d = ROUTINE.match(line)
                        if d and d.group(1) not in declared:
                            c = declaration_comment(lines, n)
                            if c:
                                declared[d.group(1)] = c
                    m = None
                    kind = ""
                    if f.endswith(".cpp") and not line.rstrip().endswith(";"):
                        m = ROUTINE.match(line)
                        kind = "routine"
                    comment = ""
                    if m is None and folder == "common" and f.endswith(".h"):
                        b = BLOCK.match(line)
                        if b:
                            name, kind = b.group(2), "block"
                            comment = first_comment_line(lines, n)
                            # Else the comment of the block's type.
                            for t, tl in enumerate(lines):
                                if not comment and re.match(r"^struct\s+" + re.escape(b.group(1)) + r"\b", tl):
                                    comment = first_comment_line(lines, t)
                            # Else the file's own leading comment.
                            if not comment:
                                top = next((t for t, tl in enumerate(lines) if tl.startswith("//")), None)
                                if top is not None:
                                    comment = first_comment_line(lines + ["x"], top + 1) or lines[top][2:].strip()
                            if name not in seen:
                                seen[name] = (kind, f"{rel}:{n + 1}", comment)
                        continue
                    if m is None:
                        continue
                    name = m.group(1)
                    if name in seen:
                        continue
                    seen[name] = (kind, f"{rel}:{n + 1}", first_comment_line(lines, n))
    for name in sorted(seen):
        kind, where, comment = seen[name]
        comment = comment or declared.get(name, "")
        print(f"{name:<14} {kind:<8} {where:<40} {comment}".rstrip())
    return 0 if seen else 1


if __name__ == "__main__":
    sys.exit(main())
