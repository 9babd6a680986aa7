#!/usr/bin/env python3
"""Every program side of a seam does its work, or says on the kept list why it need not.

The battle and its view reach the game through seams: classes with virtual methods that tests
implement with recording stand-ins and the program with its own classes (those of
src/game/battle/ and src/battleview/). A program class whose override has an empty body, or
only answers a constant (`return -1;`, `return false;`, `return nullptr;`), or that leaves a
seam method to a default that does nothing, passes every test that records the call while the
player gets nothing. Each such method is either on the kept list with its reason or fails the
check; an entry whose method now does its work fails too, so that the list stays true.

  seam_check.py --root SOURCE_DIR [--list FILE]
  seam_check.py --root SOURCE_DIR --update      rewrite the list: drop the methods that work
                                                now, add the new ones with a reason to write
An entry is `Class::Method -- REASON`.
"""
import argparse
import os
import re
import sys

IMPLEMENTATION_FOLDERS = ("game/battle", "battleview")
SEPARATOR = " -- "
PLACEHOLDER = "REASON?"
CONSTANT = re.compile(r"^return\s*(?:-?\s*(?:0x[0-9a-fA-F]+|\d+(?:\.\d*)?)[fFuUlL]*|true|false|nullptr|u?8?\"\"|\{\})\s*;$")


def strip(text):
    """The source without comments and with string literals emptied (their length kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching(text, start, open_char="{", close_char="}"):
    """The index just past the bracket that closes the one at `start`."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == open_char:
            depth += 1
        elif text[i] == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def silent(body):
    """Whether a function body (without its braces) does nothing or answers a constant."""
    body = " ".join(body.split())
    return body == "" or bool(CONSTANT.match(body))


CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::\s*([^{;]*))?\{")
METHOD_NAME = re.compile(r"(~?\w+|operator\s*\S+?)\s*\($")


def members(body):
    """(name, declaration text, inline body or None) for each member at the class's own level."""
    out = []
    i, start, n = 0, 0, len(body)
    while i < n:
        c = body[i]
        if c == "{":
            end = matching(body, i)
            head = body[start:i]
            # A brace after `)` and qualifiers is a function body; otherwise a nested type or an
            # initialiser, which ends at its own `;`.
            if re.search(r"\)[\w\s:&,()\[\]<>.\-]*$", head) and "(" in head:
                out.append((head, body[i + 1:end - 1]))
                i = start = end
                continue
            i = end
        elif c == ";":
            out.append((body[start:i], None))
            i = start = i + 1
        elif c in "\n\t" and not body[start:i].strip():
            start = i + 1
            i += 1
        else:
            i += 1
    named = []
    for head, inline in out:
        head = re.sub(r"^\s*(?:public|private|protected)\s*:", "", head.strip()).strip()
        paren = head.find("(")
        if paren < 0:
            continue
        match = METHOD_NAME.search(head[:paren + 1])
        if match:
            named.append((match.group(1), head, inline))
    return named


def read_sources(src, folders):
    files = {}
    for folder in folders:
        for base, _, names in os.walk(os.path.join(src, folder)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(base, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        files[os.path.relpath(path, src)] = strip(f.read())
    return files


def classes(files):
    found = {}
    for path, text in files.items():
        for match in CLASS.finditer(text):
            open_at = match.end() - 1
            bases = []
            for base in (match.group(2) or "").split(","):
                words = base.replace("virtual", "").split()
                if words:
                    bases.append(words[-1].split("::")[-1])
            found.setdefault(match.group(1), (path, bases, members(text[open_at + 1:matching(text, open_at) - 1])))
    return found


def out_of_line_bodies(files, cls, method):
    """The bodies of `cls::method(...)` defined outside the class."""
    bodies = []
    pattern = re.compile(r"\b" + re.escape(cls) + r"::" + re.escape(method) + r"\s*\(")
    for text in files.values():
        for match in pattern.finditer(text):
            close = matching(text, match.end() - 1, "(", ")")
            rest = re.match(r"[\w\s&]*\{", text[close:])
            if rest and "override" not in rest.group(0):
                brace = close + rest.end() - 1
                bodies.append(text[brace + 1:matching(text, brace) - 1])
    return bodies


def silent_methods(src):
    everything = read_sources(src, ["."])
    known = classes(everything)
    implementation_files = {p: t for p, t in everything.items() if p.startswith(IMPLEMENTATION_FOLDERS)}
    found = {}
    for name, (path, bases, methods) in known.items():
        if not path.startswith(IMPLEMENTATION_FOLDERS) or not bases:
            continue
        overridden = set()
        for method, head, inline in methods:
            if "override" not in head or method.startswith("~"):
                continue
            overridden.add(method)
            bodies = [inline] if inline is not None else out_of_line_bodies(implementation_files, name, method)
            if any(silent(body) for body in bodies):
                found[f"{name}::{method}"] = f"{path}: an override that does nothing or answers a constant"
        # A seam method the class leaves to a default that does nothing.
        for base in bases:
            if base not in known:
                continue
            for method, head, inline in known[base][2]:
                if "virtual" in head and inline is not None and method not in overridden \
                        and not method.startswith("~") and silent(inline):
                    found.setdefault(f"{name}::{method}", f"{path}: leaves {base}::{method} to its default, "
                                                          "which does nothing")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--list", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "silent_seams.txt"))
    parser.add_argument("--update", action="store_true", help="rewrite the list to what is silent now")
    args = parser.parse_args()
    found = silent_methods(os.path.join(args.root, "src"))
    listed, errors = {}, []
    with open(args.list, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            name, sep, reason = line.rstrip("\n").partition(SEPARATOR)
            listed[name.strip()] = reason.strip()
            if not reason.strip() or reason.strip() == PLACEHOLDER:
                errors.append(f"{args.list}:{number}: {name.strip()}: give the reason it may stay silent")
    if args.update:
        with open(args.list, encoding="utf-8") as f:
            header = [line for line in f if line.startswith("#")]
        with open(args.list, "w", encoding="utf-8") as f:
            f.writelines(header)
            for name in sorted(found):
                f.write(f"{name}{SEPARATOR}{listed.get(name) or PLACEHOLDER}\n")
        for name in sorted(set(listed) - set(found)):
            print(f"dropped (does its work now): {name}")
        for name in sorted(set(found) - set(listed)):
            print(f"added, write its reason in place of {PLACEHOLDER}: {name}")
        return 0
    failures = 0
    for name in sorted(set(found) - set(listed)):
        print(f"silent seam method: {name} ({found[name]})")
        failures += 1
    for name in sorted(set(listed) - set(found)):
        print(f"does its work now, remove from list: {name}")
        failures += 1
    for error in errors:
        print(error)
    print(f"{len(found)} silent seam methods in the program's classes, {len(listed)} list entries")
    return 1 if failures or errors else 0


if __name__ == "__main__":
    sys.exit(main())
