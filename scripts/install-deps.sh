#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are skipped, and apt-get update runs at
# most once, only when something is missing. Works as root and through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libfmt-dev libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev libzip-dev libre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libcpp-httplib-dev libssl-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth x11-utils libxtst6 imagemagick zip unzip curl ca-certificates python3
  # The Windows build: cross compilers, zlib for them, Wine to run the
  # result, and what the dependencies' sources need (scripts/windows-deps.sh).
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine64 wine fonts-wine unicode-data dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The Windows build compiles its dependencies from Debian's source packages,
# which apt-get source finds only with a deb-src entry beside each deb one.
# Added once, as a file of our own, for the Debian archive entries only.
deb_src_file=/etc/apt/sources.list.d/orvl-deb-src.sources
need_deb_src=0
if ! apt-get indextargets --format '$(IDENTIFIER)' 2>/dev/null | grep -qx Sources; then
  if [ ! -e "$deb_src_file" ]; then need_deb_src=1; fi
fi

if [ ${#missing[@]} -eq 0 ] && [ "$need_deb_src" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo" >&2
  exit 1
fi

if [ "$need_deb_src" -eq 1 ]; then
  echo "install-deps: enabling Debian source packages ($deb_src_file)"
  # Each enabled deb stanza of a .sources file, and each deb line of the
  # one-line format, that names a Debian archive, repeated as deb-src.
  python3 - /etc/apt/sources.list /etc/apt/sources.list.d/*.sources <<'PY' | "${sudo_cmd[@]}" tee "$deb_src_file" >/dev/null
import re, sys
def debian(uri): return re.search(r"(^|[./])debian\.org(/|$)", uri.split("://")[-1].split("/")[0] + "/") is not None
out = []
for path in sys.argv[1:]:
    if path.endswith("orvl-deb-src.sources"):
        continue
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        continue
    if path.endswith(".list"):
        for line in text.splitlines():
            f = line.split("#")[0].split()
            if len(f) >= 3 and f[0] == "deb":
                opts = []
                if f[1].startswith("["):
                    while not f[1].endswith("]"):
                        opts.append(f.pop(1))
                    opts.append(f.pop(1))
                if debian(f[1]):
                    out.append("Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n" % (f[1], f[2], " ".join(f[3:])))
        continue
    for stanza in re.split(r"\n\s*\n", text):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes").lower() == "no":
            continue
        if not any(debian(u) for u in fields.get("uris", "").split()):
            continue
        entry = "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n" % (fields["uris"], fields.get("suites", ""), fields.get("components", ""))
        if "signed-by" in fields:
            entry += "Signed-By: %s\n" % fields["signed-by"]
        out.append(entry)
print("\n".join(out), end="")
PY
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
