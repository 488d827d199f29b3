#!/usr/bin/env bash
# What the build gives the binaries root runs or the user starts:
#   hardening_test.sh HELPER PROGRAM FORTIFIED(0|1)
# both with full RELRO (a GNU_RELRO segment and BIND_NOW), the helper with the stack protector
# and linked against nothing but the C and C++ runtimes (and the sanitizers' own); when
# FORTIFIED, the program calls the C library's checked functions.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

helper=$1
program=$2
fortified=$3

# Read whole before grep looks: grep -q stops early, and pipefail would take the writer's SIGPIPE
# for a failure.
for binary in "$helper" "$program"; do
  grep -q GNU_RELRO <<<"$(readelf -lW "$binary")" || fail "$binary has no GNU_RELRO segment"
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$(readelf -dW "$binary")" || fail "$binary is not bound at load time"
done
# The helper calls nothing the C library checks; the program does.
if [[ "$fortified" == 1 ]]; then
  grep -qE ' U __[a-z_]+_chk(@|$)' <<<"$(nm -D "$program")" || fail "$program calls no checked function of the C library"
fi
grep -qE ' U __stack_chk_fail(@|$)' <<<"$(nm -D "$helper")" || fail "$helper has no stack protector"

while read -r needed; do
  case "$needed" in
    libc.so.* | libstdc++.so.* | libm.so.* | libgcc_s.so.* | ld-linux*.so.* | libasan.so.* | libubsan.so.*) ;;
    *) fail "$helper needs $needed" ;;
  esac
done < <(readelf -dW "$helper" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo PASS
