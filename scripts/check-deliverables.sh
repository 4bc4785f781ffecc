#!/usr/bin/env bash
# Reads the two cross-built libraries with LLVM's object tools and fails
# unless each has the expected format, machine, exports and imports.
# Usage: scripts/check-deliverables.sh [folder holding Kestrove.cdl64 and Kestrove.dylib]
# No -e: a tool that cannot read a file leaves an empty answer, which fails
# the check it belongs to, and the remaining checks still run.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-$root/build/deliverables}"
dll="$folder/Kestrove.cdl64"
dylib="$folder/Kestrove.dylib"
stub="$root/cmake/cross/libSystem.B.tbd"

readobj=llvm-readobj-19
objdump=llvm-objdump-19
nm=llvm-nm-19
strings=llvm-strings-19

problems=0
pass() { echo "ok      $1"; }
fail() {
  echo "FAILED  $1"
  problems=$((problems + 1))
}
# expect_list DESCRIPTION EXPECTED ACTUAL: both newline-separated, compared sorted.
expect_list() {
  local expected actual
  expected="$(printf '%s\n' "$2" | sed '/^$/d' | LC_ALL=C sort)"
  actual="$(printf '%s\n' "$3" | sed '/^$/d' | LC_ALL=C sort)"
  if [ "$expected" = "$actual" ]; then
    pass "$1: $(echo "$actual" | paste -sd ' ')"
  else
    fail "$1: expected [$(echo "$expected" | paste -sd ' ')], found [$(echo "$actual" | paste -sd ' ')]"
  fi
}
# expect_line DESCRIPTION PATTERN TEXT: TEXT has a line matching the extended regex PATTERN.
expect_line() {
  if grep -qE "$2" <<<"$3"; then pass "$1"; else fail "$1 (no line matching '$2')"; fi
}

# Source positions in the binary are relative, forward-slash paths such as
# "source/kestrove.cpp": nothing of the build machine's folders.
expect_source_positions() {
  local positions odd
  positions="$($strings "$1" | grep -E '\.(cpp|h)$' || true)"
  odd="$(grep -vE '^(host|source)/[A-Za-z0-9_]+\.(cpp|h)$' <<<"$positions" || true)"
  if [ -z "$odd" ]; then
    pass "source positions: $(echo "${positions:-none}" | LC_ALL=C sort -u | paste -sd ' ')"
  else
    fail "source positions relative with forward slashes: found [$(echo "$odd" | paste -sd ' ')]"
  fi
}

# read_image_headers LABEL FILE FORMAT KIND: the file headers of FILE into
# image_headers, when FILE exists and its format starts with FORMAT; a
# failed check and status 1 otherwise, so the caller skips the rest.
image_headers=""
read_image_headers() {
  if [ ! -f "$2" ]; then
    fail "$1 exists"
    return 1
  fi
  if ! image_headers="$($readobj --file-headers "$2" 2>&1)"; then
    fail "$1 is an object file: $image_headers"
    return 1
  fi
  if ! grep -qE "^Format: $3" <<<"$image_headers"; then
    fail "$1 is a $4 image (format: $(sed -n 's/^Format: //p' <<<"$image_headers"))"
    return 1
  fi
}

check_windows() {
  echo "== $dll"
  read_image_headers Kestrove.cdl64 "$dll" COFF- PE || return
  local headers="$image_headers"
  expect_line "format COFF-x86-64" '^Format: COFF-x86-64$' "$headers"
  expect_line "machine AMD64" '^ *Machine: IMAGE_FILE_MACHINE_AMD64 ' "$headers"
  expect_line "PE32+ image" '^ *Magic: 0x20B$' "$headers"
  expect_line "a DLL" '^ *IMAGE_FILE_DLL ' "$headers"
  local entry
  entry="$(sed -n 's/^ *AddressOfEntryPoint: //p' <<<"$headers")"
  if [ -n "$entry" ] && [ "$((entry))" -ne 0 ]; then
    pass "entry point set ($entry)"
  else
    fail "entry point set (AddressOfEntryPoint is '${entry:-missing}')"
  fi

  local exports imports
  # One line per export; one without a name shows as its ordinal.
  exports="$($readobj --coff-exports "$dll" | awk '
    /^Export \{/ { inside = 1; name = ""; ordinal = "" }
    inside && $1 == "Ordinal:" { ordinal = $2 }
    inside && $1 == "Name:" { name = $2 }
    inside && /^\}/ { print (name != "" ? name : "ordinal-" ordinal); inside = 0 }')"
  expect_list "exports" "c4d_main" "$exports"
  # One line per imported function, as DLL!function, delay-loaded ones included.
  imports="$($readobj --coff-imports "$dll" | awk '
    /^(Import|DelayImport) \{/ { inside = 1; library = "" }
    inside && $1 == "Name:" && library == "" { library = $2 }
    inside && $1 == "Symbol:" { print library "!" $2 }
    /^\}/ { inside = 0 }')"
  expect_list "imports" "api-ms-win-crt-math-l1-1-0.dll!floor
api-ms-win-crt-math-l1-1-0.dll!fmod" "$imports"
  expect_source_positions "$dll"
}

# The symbols that the text stub of the system library lists.
stub_symbols() {
  sed -n 's/^ *symbols: *\[\(.*\)\] *$/\1/p' "$stub" | tr ',' '\n' | tr -d ' '
}

check_macos() {
  echo "== $dylib"
  read_image_headers Kestrove.dylib "$dylib" "Mach-O " Mach-O || return
  local headers="$image_headers"
  expect_line "format Mach-O 64-bit x86-64" '^Format: Mach-O 64-bit x86-64$' "$headers"
  expect_line "CPU x86-64" '^ *CpuType: X86-64 ' "$headers"
  expect_line "file type MH_DYLIB" '^ *FileType: DynamicLibrary \(0x6\)$' "$headers"
  expect_line "two-level namespace" '^ *MH_TWOLEVEL ' "$headers"

  local load_commands
  load_commands="$($objdump --macho --private-headers "$dylib")"
  local minimum
  minimum="$(awk '$2 == "LC_VERSION_MIN_MACOSX" { found = 1 } $2 == "LC_BUILD_VERSION" { found = 2 }
    found == 1 && $1 == "version" { print $2; exit } found == 2 && $1 == "minos" { print $2; exit }' <<<"$load_commands")"
  if [ -n "$minimum" ]; then pass "minimum macOS version stated ($minimum)"; else fail "minimum macOS version stated"; fi
  local libraries
  libraries="$(awk '$1 == "cmd" { kind = $2 }
    $1 == "name" && kind ~ /^LC_(LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD|LOAD_UPWARD)_DYLIB$/ { print $2 }' <<<"$load_commands")"
  expect_list "linked libraries" "/usr/lib/libSystem.B.dylib" "$libraries"

  local exports defined undefined
  exports="$($objdump --macho --exports-trie "$dylib" | awk '/^0x/ { print $2 }')"
  expect_list "exports trie" "_c4d_main" "$exports"
  defined="$($nm -g --defined-only "$dylib" | awk '{ print $NF }')"
  expect_list "external symbols" "_c4d_main" "$defined"
  undefined="$($nm -u "$dylib" | awk '{ print $NF }')"
  local symbol outside=""
  for symbol in $undefined; do
    grep -qxF "$symbol" <<<"$(stub_symbols)" || outside="$outside $symbol"
  done
  if [ -z "$outside" ]; then
    pass "undefined symbols all in the system library stub: $(echo "$undefined" | paste -sd ' ')"
  else
    fail "undefined symbols not in the system library stub:$outside"
  fi
  expect_source_positions "$dylib"
}

if [ ! -f "$stub" ]; then
  echo "The system library stub $stub is missing" >&2
  exit 2
fi
check_windows
check_macos
echo
if [ "$problems" -eq 0 ]; then
  echo "Deliverables check PASSED"
else
  echo "Deliverables check FAILED: $problems problem(s)"
  exit 1
fi
