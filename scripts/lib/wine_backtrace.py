"""Where the threads of a Windows program under Wine wait, with its own
function names, for the report of a check that found it stuck:

  winedbg --command "bt all" | wine_backtrace.py PROGRAM.exe

Keeps the threads of PROGRAM.exe from winedbg's listing of every process
and names each of its frames by the program's symbol table (the nearest
symbol at or below the address, as x86_64-w64-mingw32-nm lists them);
winedbg itself reads no symbols of a MinGW program.
"""
import bisect
import os
import re
import subprocess
import sys

program = sys.argv[1]
name = os.path.basename(program)
listing = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", program],
                         capture_output=True, text=True).stdout
symbols = []
for line in listing.splitlines():
    fields = line.split(None, 2)
    if len(fields) == 3 and fields[1] in "tT":
        symbols.append((int(fields[0], 16), fields[2]))
symbols.sort()
starts = [address for address, _ in symbols]

frame = re.compile(r"^\s*(=>)?\s*(\d+) 0x([0-9a-f]+) in " + re.escape(os.path.splitext(name)[0]) + r" \(")
show = False
for line in sys.stdin:
    if line.startswith("Backtracing for thread"):
        show = name.lower() in line.lower()
    if not show:
        continue
    match = frame.match(line)
    if match:
        address = int(match.group(3), 16)
        index = bisect.bisect_right(starts, address) - 1
        function = symbols[index][1] if index >= 0 else "?"
        print(f"  {match.group(2)} {function[:160]}")
    else:
        print(line.rstrip()[:160])
