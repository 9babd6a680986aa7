#!/usr/bin/env python3
"""What the program cannot reach, against the kept list.

The program's second link (salient_reach: the libraries compiled a section to a function, the
link dropping every section main does not reach) leaves out what nothing the program runs can
call. A function of src/'s libraries is reached when its out-of-line body survives that link or
when its body was inlined into one that did (the debug information's inlined subroutines say
which). What is left must be on the kept list, each entry with the reason the program does not
need it: a seam for tests, an operation a library offers whole. A function that newly drops out
fails the check with its name; so does an entry that the program now reaches, so that the list
stays true.

  reach_check.py --build BUILD [--list FILE]           check the plain tree's program
  reach_check.py --build BUILD --update                rewrite the list: drop reached entries,
                                                       add the new ones with a reason to write
  reach_check.py --program P --library L... --list F   the same on any program and libraries

An entry is `NAME -- REASON`, NAME as c++filt prints it; `*` in NAME stands for any run of
characters, for a family that shares one reason.
"""
import argparse
import glob
import os
import re
import subprocess
import sys

PLACEHOLDER = "REASON?"
SEPARATOR = " -- "
# Names the project's libraries define but do not own: the standard library's and the
# compiler's instantiations of it.
FOREIGN = re.compile(r"^(?:[\w:<>,* &]+ )?(?:std::|__gnu_cxx::|__cxxabiv1::|Json::|meshopt_|squish::)")


def base_name(symbol):
    # A clone (.constprop.0, .isra.0, .part.0, .cold) is its function's body.
    return symbol.split(".", 1)[0]


def run(args, stdin=None):
    return subprocess.run(args, input=stdin, capture_output=True, text=True, check=True).stdout


def library_functions(libraries):
    """Every function the libraries define, with the library that defines it."""
    found = {}
    for library in libraries:
        out = run(["nm", "--defined-only", library])
        name = os.path.splitext(os.path.basename(library))[0]
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] in "TtWi":
                found.setdefault(base_name(parts[2]), name)
    return found


def linked_functions(program):
    found = set()
    for line in run(["nm", "--defined-only", program]).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "TtWi":
            found.add(base_name(parts[2]))
    return found


DIE = re.compile(r"^ <(\d+)><([0-9a-f]+)>: Abbrev Number: \d+ \((DW_TAG_\w+)\)")
ATTR = re.compile(r"^\s+<[0-9a-f]+>\s+(DW_AT_\w+)\s*: (.*)$")
REF = re.compile(r"<0x([0-9a-f]+)>")


def sections(program):
    """name -> (address, file offset, size, flags) of each section of the program."""
    found = {}
    for line in run(["readelf", "-S", "-W", program]).splitlines():
        match = re.match(r"^\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([A-Za-z]*)", line)
        if match:
            found[match.group(1)] = (int(match.group(2), 16), int(match.group(3), 16), int(match.group(4), 16),
                                     match.group(5))
    return found


def uleb(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def range_list_live(data, at, code):
    """Whether the range list at `at` (DWARF 5) holds a range of kept code. The link writes 0 for
    a dropped section's address, so a dropped body's ranges lie below the code."""
    base = 0
    while at < len(data):
        kind = data[at]
        at += 1
        if kind == 0:  # end of list
            return False
        if kind in (1, 2, 3):  # through the address table: not in this program's form; count it kept
            return True
        if kind == 4:  # offset pair from the base
            begin, at = uleb(data, at)
            end, at = uleb(data, at)
            if base >= code and end > begin:
                return True
        elif kind == 5:  # base address
            base = int.from_bytes(data[at:at + 8], "little")
            at += 8
        elif kind == 6:  # start, end
            begin = int.from_bytes(data[at:at + 8], "little")
            end = int.from_bytes(data[at + 8:at + 16], "little")
            at += 16
            if begin >= code and end > begin:
                return True
        elif kind == 7:  # start, length
            begin = int.from_bytes(data[at:at + 8], "little")
            length, at = uleb(data, at + 8)
            if begin >= code and length:
                return True
        else:
            return True
    return False


def inlined_functions(program, linked):
    """The functions whose bodies were inlined into a function the link kept."""
    table = sections(program)
    code = min((address for address, _, _, flags in table.values() if "X" in flags), default=1)
    dump = subprocess.Popen(["readelf", "--debug-dump=info", "--wide", program], stdout=subprocess.PIPE,
                            text=True, errors="replace")
    names = {}      # DIE offset -> linkage name (or plain name)
    origins = {}    # DIE offset -> the DIE it completes (its abstract origin or declaration)
    inlined = []    # (top-level function DIE, origin) for every inlined subroutine
    top_alive = {}  # top-level function DIE -> alive
    top_ranges = {}  # top-level function DIE -> its range list, for a body in pieces
    top = None
    die = None
    tag = None
    low_pc = None
    has_debug = False
    for line in dump.stdout:
        match = DIE.match(line)
        if match:
            has_debug = True
            depth, die, tag = int(match.group(1)), int(match.group(2), 16), match.group(3)
            if depth == 1:
                top = die if tag == "DW_TAG_subprogram" else None
                if top is not None:
                    top_alive[top] = None
            continue
        match = ATTR.match(line)
        if not match or die is None:
            continue
        attribute, value = match.group(1), match.group(2)
        if attribute in ("DW_AT_linkage_name", "DW_AT_name"):
            text = value.rsplit("): ", 1)[-1].strip() if value.startswith("(") else value.strip()
            if attribute == "DW_AT_linkage_name" or die not in names:
                names[die] = text
        elif attribute in ("DW_AT_abstract_origin", "DW_AT_specification"):
            ref = REF.search(value)
            if ref:
                origins[die] = int(ref.group(1), 16)
                if tag == "DW_TAG_inlined_subroutine" and attribute == "DW_AT_abstract_origin" and top is not None:
                    inlined.append((top, origins[die]))
        elif attribute == "DW_AT_low_pc" and die == top:
            top_alive[top] = int(value.split()[-1], 16) >= code
        elif attribute == "DW_AT_ranges" and die == top:
            top_ranges[top] = int(value.split()[-1], 16)
    dump.wait()
    if not has_debug:
        return None

    def resolve(offset):
        seen = 0
        while offset not in names and offset in origins and seen < 16:
            offset = origins[offset]
            seen += 1
        return names.get(offset)

    ranges = b""
    if top_ranges and ".debug_rnglists" in table:
        _, offset, size, _ = table[".debug_rnglists"]
        with open(program, "rb") as f:
            f.seek(offset)
            ranges = f.read(size)
    for function, alive in top_alive.items():
        if alive is None and function in top_ranges and ranges:  # a body in pieces (a cold part apart)
            top_alive[function] = range_list_live(ranges, top_ranges[function], code)
        elif alive is None:
            name = resolve(function)
            top_alive[function] = name is not None and name in linked
    reached = set()
    for function, origin in inlined:
        if top_alive.get(function):
            name = resolve(origin)
            if name:
                reached.add(base_name(name))
    return reached


def demangle(symbols):
    symbols = sorted(symbols)
    out = run(["c++filt"], "\n".join(symbols) + "\n").splitlines()
    return dict(zip(symbols, out))


def read_list(path):
    entries = []
    errors = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            name, sep, reason = line.partition(SEPARATOR)
            name, reason = name.strip(), reason.strip()
            if not sep or not reason or reason == PLACEHOLDER:
                errors.append(f"{path}:{number}: {name}: give the reason the program does not call it")
            pattern = re.compile("^" + ".*".join(re.escape(part) for part in name.split("*")) + "$") if "*" in name else None
            entries.append((name, reason, pattern))
    return entries, errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", help="the plain build tree (its src/salient_reach and src/libsalient_*.a)")
    parser.add_argument("--program")
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("--list", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "unreachable.txt"))
    parser.add_argument("--update", action="store_true", help="rewrite the list to what is unreachable now")
    args = parser.parse_args()
    program, libraries = args.program, args.library
    if args.build:
        program = program or os.path.join(args.build, "src", "salient_reach")
        libraries = libraries or sorted(glob.glob(os.path.join(args.build, "src", "libsalient_*.a")))
    if not program or not libraries:
        parser.error("give --build, or --program and --library")

    defined = library_functions(libraries)
    linked = linked_functions(program)
    inlined = inlined_functions(program, linked)
    if inlined is None:
        print(f"{program} has no debug information: nothing to check (build with -g1 or more)")
        return 77
    dropped = {symbol for symbol in defined if symbol not in linked and symbol not in inlined}
    names = demangle(dropped)
    unreachable = {}
    for symbol, name in names.items():
        if not FOREIGN.match(name):
            unreachable[name] = defined[symbol]

    entries, errors = read_list(args.list)
    covered = set()
    stale = []
    for name, reason, pattern in entries:
        hits = [n for n in unreachable if (pattern.match(n) if pattern else n == name)]
        if not hits:
            stale.append(name)
        covered.update(hits)
    new = sorted(set(unreachable) - covered)

    if args.update:
        keep = [(n, r) for n, r, _ in entries if n not in stale]
        keep += [(n, PLACEHOLDER) for n in new]
        with open(args.list, encoding="utf-8") as f:
            header = [line for line in f if line.startswith("#")]
        with open(args.list, "w", encoding="utf-8") as f:
            f.writelines(header)
            for name, reason in sorted(keep, key=lambda entry: entry[0]):
                f.write(f"{name}{SEPARATOR}{reason}\n")
        for name in stale:
            print(f"dropped (now reached): {name}")
        for name in new:
            print(f"added, write its reason in place of {PLACEHOLDER}: {name}  [{unreachable[name]}]")
        print(f"{args.list}: {len(keep)} entries, {len(unreachable)} functions main cannot reach")
        return 0

    for name in new:
        print(f"newly unreachable from main: {name}  [{unreachable[name]}]")
    for name in stale:
        print(f"no longer unreachable, remove from list: {name}")
    for error in errors:
        print(error)
    print(f"{len(unreachable)} functions of the libraries main cannot reach, {len(entries)} list entries")
    if new or stale or errors:
        print(f"(after a change that means it: {os.path.relpath(__file__)} --build BUILD --update, then give each new entry its reason)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
