#!/usr/bin/env python3
"""Figures of the battle screen's header: its lines, its public methods, the data members it leaves
public, and the writes to the screen's fields from outside src/battle/, in src/ and in tools/ (a grep:
`->mName` or `.mName`, indices and fields after it, then an assignment, ++/--, or a mutating
container call; the names are the class's members and those of its state structs in
src/battle/state/; only files that include a battle header). A name the screen shares with another
class (a unit's mIconMask) still counts: -v lists the writes to read. Run it from the source
tree's root, or give the root."""
import os, re, sys

args = [a for a in sys.argv[1:] if not a.startswith("-")]
root = args[0] if args else "."
header = os.path.join(root, "src/battle/BattleDisplay.h")
text = open(header).read()
lines = text.splitlines()

# The class body and each data member with the access it has there.
start = next(i for i, l in enumerate(lines) if l.startswith("class CBattleDisplay "))
access, depth, members = "private", 0, {}
# Public methods: each declaration or inline body that starts a statement in the public part
# (an overload counts once for each of its declarations; a constructor counts too).
methods, statement_open = 0, False
method = re.compile(r"^\s*(?:(?:static|virtual|inline|explicit|constexpr)\s+)*(?:[\w:<>,\*&]+\s+)*[\*&]?~?\w+\s*\(")
decl = re.compile(r"^\s*(?:static\s+)?(?:const\s+)?[\w:<>,\s\*&]+?[\s\*&](m[A-Z]\w*)\s*(?:\[[^\]]*\]\s*)*(?:=[^;]*|\{[^;]*\})?;")
for l in lines[start:]:
    s = l.strip()
    if depth == 1:
        m = re.match(r"(public|private|protected):", s)
        if m:
            access = m.group(1)
        elif s and not s.startswith("//"):
            d = decl.match(l)
            if d and "(" not in l.split("=")[0]:
                members[d.group(1)] = access
            elif access == "public" and not statement_open and method.match(l):
                methods += not s.startswith(("friend", "template", "using"))
            statement_open = not s.endswith((";", "{", "}"))
    depth += l.count("{") - l.count("}")
    if depth == 0 and l.startswith("};"):
        break
public = sorted(n for n, a in members.items() if a == "public")
names_all = set(members)
state_dir = os.path.join(root, "src/battle/state")
for f in sorted(os.listdir(state_dir)):
    if re.match(r"Battle\w+State\.h$", f):
        for l in open(os.path.join(state_dir, f)):
            d = decl.match(l.split("//")[0])
            if d:
                names_all.add(d.group(1))

mut = r"(?:\s*(?:[^=!<>+\-*/%&|^]=(?!=)|\+=|-=|\*=|/=|\|=|&=|\^=|<<=|>>=|\+\+|--)|\.(?:push_back|emplace_back|clear|resize|assign|insert|erase|pop_back|swap)\()"
writes = []
names = "|".join(re.escape(n) for n in sorted(names_all))
pat = re.compile(r"(\+\+|--)?\s*(?:->|\.)(" + names + r")\b((?:\s*\[[^\]]*\])*(?:\.\w+)?)(.{0,3})")
for top in ("src", "tools"):
    for dirpath, _, files in os.walk(os.path.join(root, top)):
        rel = os.path.relpath(dirpath, root)
        if rel == "src/battle" or rel.startswith("src/battle/"):
            continue
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, f)
            lines_of = open(path, errors="replace").readlines()
            # A file that includes nothing of the battle cannot see the screen's fields: a name
            # there is another class's member.
            if not any(l.startswith('#include "battle/') for l in lines_of):
                continue
            for no, line in enumerate(lines_of, 1):
                code = line.split("//")[0]
                for m in pat.finditer(code):
                    rest = code[m.end(3):]
                    pre = m.group(1)
                    if pre or re.match(mut, rest) or re.match(r"\s*(\+\+|--)", rest):
                        writes.append((top, f"{os.path.relpath(path, root)}:{no}: {m.group(2)}"))
if "-v" in sys.argv:
    print("\n".join(w for _, w in writes))
print(f"header lines: {len(lines)}")
print(f"public methods: {methods}")
print(f"data members: {len(members)}, public: {len(public)}")
for top in ("src", "tools"):
    print(f"writes from outside src/battle/ in {top}/: {sum(1 for t, _ in writes if t == top)}")
