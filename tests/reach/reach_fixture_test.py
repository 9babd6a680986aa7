#!/usr/bin/env python3
"""The reach check fails on the fixture program: it names the function that newly drops out,
the entry main reaches now and the entry with no reason, and nothing else (a function inlined
into a reached one, a listed one, a listed family are fine).

  reach_fixture_test.py CHECK PROGRAM LIBRARY LIST
"""
import subprocess
import sys

check, program, library, kept = sys.argv[1:5]
result = subprocess.run([sys.executable, check, "--program", program, "--library", library, "--list", kept],
                        capture_output=True, text=True)
print(result.stdout + result.stderr)
if result.returncode != 1:
    sys.exit(f"expected the check to fail (1), it returned {result.returncode}")
reported = sorted(line.split("  [")[0] for line in result.stdout.splitlines()
                  if line.startswith(("newly", "no longer")) or ": give the reason" in line)
expected = sorted([
    "newly unreachable from main: Forgotten(int)",
    "no longer unreachable, remove from list: Wired(int)",
    f"{kept}:5: Unexplained(int): give the reason the program does not call it",
])
if reported != expected:
    sys.exit("expected:\n  " + "\n  ".join(expected) + "\ngot:\n  " + "\n  ".join(reported))
