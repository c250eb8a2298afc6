#!/usr/bin/env python3
"""Derives data/airports.tsv from the OurAirports list of medium and large
airports (public domain): ICAO code, IATA code, latitude, longitude,
elevation in feet and name, one airport a line, sorted by code.

The code is the airport's ident when that is 3 or 4 letters and digits, else
its GPS code under the same rule; airports with neither are left out, and of
two airports with the same code the first one stays.

Usage: derive_airports.py ourairports_medium_large_airports.json data/airports.tsv
"""
import json
import re
import sys

CODE = re.compile(r"^[A-Z0-9]{3,4}$")


def clean(text):
    return " ".join(text.replace("\t", " ").split())


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        rows = json.load(f)
    airports = {}
    for row in rows:
        code = row.get("ident", "")
        if not CODE.match(code):
            code = row.get("gps_code", "")
            if not CODE.match(code):
                continue
        if code in airports:
            continue
        iata = row.get("iata_code", "")
        if iata and not re.match(r"^[A-Z0-9]{3}$", iata):
            iata = ""
        elevation = row.get("elevation_ft", "") or "0"
        airports[code] = (code, iata, row["latitude_deg"], row["longitude_deg"], elevation, clean(row["name"]))
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("# icao\tiata\tlat\tlon\televation_ft\tname\n")
        f.write("# Derived from OurAirports (public domain) by tools/refdata_maker/derive_airports.py\n")
        for code in sorted(airports):
            f.write("\t".join(airports[code]) + "\n")
    print(f"{len(airports)} airports written to {target}")


if __name__ == "__main__":
    main()
