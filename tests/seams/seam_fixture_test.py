#!/usr/bin/env python3
"""The seam check fails on the fixture: it names the override that answers a constant, the
seam method left to a default that does nothing and the listed method that works now, and
nothing else (the listed silent one, the destructor, the one that works are fine).

  seam_fixture_test.py CHECK FIXTURE
"""
import os
import subprocess
import sys

check, fixture = sys.argv[1:3]
result = subprocess.run([sys.executable, check, "--root", fixture, "--list", os.path.join(fixture, "kept.txt")],
                        capture_output=True, text=True)
print(result.stdout + result.stderr)
if result.returncode != 1:
    sys.exit(f"expected the check to fail (1), it returned {result.returncode}")
reported = sorted(line.split(" (")[0] for line in result.stdout.splitlines()
                  if line.startswith(("silent seam method", "does its work now")))
expected = [
    "does its work now, remove from list: CGameBattleLamp::IsLit",
    "silent seam method: CGameBattleLamp::Brightness",
    "silent seam method: CGameBattleLamp::Show",
]
if reported != expected:
    sys.exit("expected:\n  " + "\n  ".join(expected) + "\ngot:\n  " + "\n  ".join(reported))
