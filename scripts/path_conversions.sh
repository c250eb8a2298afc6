#!/usr/bin/env bash
# Lists every conversion between a path and text in the program's sources
# (src/), found in the syntax tree by clang-query rather than by grep: the
# explicit ones (.string(), .c_str(), fs::path(text)) and the implicit ones (a
# std::string handed to a function that takes a path, path /= text, a path's
# conversion to a string). On Windows the implicit text-to-path ones take the
# text in the ANSI code page; each should go through win32::pathFromText or
# win32::textFromPath (src/platform/win32/path_text.h). String literals are
# left out: they are ASCII.
#
#   scripts/path_conversions.sh [FILE...]   (default: every file under src/)
#
# Prints FILE:LINE:COLUMN KIND, KIND being text-to-path, text-into-path or
# path-to-text. Needs clang-query (clang-tools); uses a configure-only build
# folder, build/paths, without batched compilation so that each file has its
# own compile command.
set -euo pipefail
cd "$(dirname "$0")/.."
db=build/paths
cmake -S . -B "$db" -G Ninja -DORVL_UNITY_BUILD=OFF -DORVL_BUILD_BENCH=OFF >/dev/null
# clang cannot read GCC's precompiled headers.
python3 - "$db/compile_commands.json" <<'PY'
import json, re, sys
db = json.load(open(sys.argv[1]))
for e in db:
    e["command"] = re.sub(r"-include \S*cmake_pch\.hxx|-Winvalid-pch", "", e["command"])
json.dump(db, open(sys.argv[1], "w"))
PY
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find src -name '*.cpp' | sort)
fi
queries=$(mktemp)
trap 'rm -f "$queries"' EXIT
cat >"$queries" <<'Q'
set output diag
let pathT hasType(hasUnqualifiedDesugaredType(recordType(hasDeclaration(cxxRecordDecl(hasName("::std::filesystem::__cxx11::path"))))))
let notText unless(ignoringImplicit(stringLiteral()))
match cxxConstructExpr(hasDeclaration(cxxConstructorDecl(ofClass(hasName("::std::filesystem::__cxx11::path")))), hasArgument(0, expr(notText, unless(ignoringImplicit(expr(pathT)))))).bind("text-to-path")
match cxxMemberCallExpr(on(expr(pathT)), callee(cxxMethodDecl(hasAnyName("operator/=", "operator+=", "append", "concat", "replace_extension", "replace_filename", "assign"))), hasArgument(0, expr(notText, unless(ignoringImplicit(expr(pathT)))))).bind("text-into-path")
match cxxMemberCallExpr(on(expr(pathT)), callee(cxxMethodDecl(hasAnyName("string", "c_str", "native", "generic_string")))).bind("path-to-text")
match cxxMemberCallExpr(callee(cxxConversionDecl(ofClass(hasName("::std::filesystem::__cxx11::path"))))).bind("path-to-text")
Q
root=$(pwd)
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-query -p "$db" -f "$queries" 2>/dev/null |
  sed -nE "s#^$root/(src/[^:]*:[0-9]+:[0-9]+): note: \"(text-to-path|text-into-path|path-to-text)\" binds here#\1 \2#p" |
    sort -u -t: -k1,1 -k2,2n -k3,3n
