#!/usr/bin/env python3
"""Counts the program's global variables and those the executor writes.

A global is a namespace-scope `inline` variable declared in a library
folder's header (constants - `constexpr` or `const` - are not globals).
The executor writes a global when a line of executor/ assigns to it or to
one of its members or elements (`=`, a compound assignment, `++`, `--`), or
hands it to `std::fill`, `std::copy`, `std::memset` or `std::memcpy` as the
place written, or binds a non-const reference to it (or to a member) and
writes through that name.  A write through a non-const reference parameter elsewhere is
not seen; the count is a floor.

A folder names a global when its code mentions it at all (read or written).

  scripts/count-globals.py              the two counts
  scripts/count-globals.py --list       and the names the executor writes
  scripts/count-globals.py --names DIR  the globals DIR's code names (e.g. kernels)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["kit", "common", "data", "plot", "thermo", "gempak", "kernels", "executor", "display",
           "sounding", "diagnostics", "shell", "dialogs", "convert"]
DECL = re.compile(r"^inline\s+(?!constexpr\b)(?!const\b)([A-Za-z_][\w:<>, ]*?)\s+([A-Za-z_]\w*)\s*"
                  r"(\[[^\]]*\])?\s*(=[^;]*|\{[^;]*\})?;")
WRITE = r"(?<![\w.>:])(?:zv::)?{name}((\s*\.\s*\w+)|(\s*\[[^\]]*\]))*\s*(=(?!=)|\+=|-=|\*=|/=|\|=|&=|\+\+|--)"
PRE = r"(\+\+|--)\s*(?:zv::)?{name}\b"
ALIAS = r"(?<!const)\s(?:auto|[A-Za-z_][\w:<>]*)\s*&\s*(\w+)\s*=\s*(?:zv::)?{name}\b"
CALL = r"std::(fill|copy|memset|memcpy|fill_n|copy_n)\s*\(\s*(?:&\s*)?(?:zv::)?{name}\b"


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def globals_declared():
    names = {}
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*.h")):
            for line in path.read_text(errors="replace").splitlines():
                m = DECL.match(line.strip())
                if m and "(" not in m.group(1):
                    names[m.group(2)] = str(path.relative_to(ROOT))
    return names


def written_by(folder, names):
    sources = [strip_comments(p.read_text(errors="replace"))
               for p in sorted((ROOT / folder).rglob("*")) if p.suffix in (".cpp", ".h")]
    text = "\n".join(sources)
    found = []
    for name in sorted(names):
        pats = [WRITE.format(name=re.escape(name)), PRE.format(name=re.escape(name)),
                CALL.format(name=re.escape(name))]
        aliases = set(re.findall(ALIAS.format(name=re.escape(name)), text))
        pats += [WRITE.format(name=re.escape(a)) for a in aliases]
        if any(re.search(p, text) for p in pats):
            found.append(name)
    return found


def named_by(folder, names):
    text = "\n".join(strip_comments(p.read_text(errors="replace"))
                     for p in sorted((ROOT / folder).rglob("*")) if p.suffix in (".cpp", ".h"))
    return [n for n in sorted(names) if re.search(r"(?<![\w.>])" + re.escape(n) + r"\b", text)]


def main():
    names = globals_declared()
    if "--names" in sys.argv:
        folder = sys.argv[sys.argv.index("--names") + 1]
        found = named_by(folder, names)
        print(f"globals {folder}/ names: {len(found)}")
        for n in found:
            print(f"  {n}  ({names[n]})")
        return
    written = written_by("executor", names)
    print(f"globals declared: {len(names)}")
    print(f"globals the executor writes: {len(written)}")
    if "--list" in sys.argv:
        for n in written:
            print(f"  {n}  ({names[n]})")


if __name__ == "__main__":
    main()
