#!/usr/bin/env bash
# The man pages as man shows them: the Japanese page in a Japanese locale and the English one in
# the C locale, each found by man among the gzipped pages as they are installed; no warning from
# groff, no line wider than 80 columns (a Japanese letter takes two), and a NAME line that says
# what the program does, read by whatis as it stands.
#   man_page_test.sh MAN_FOLDER (the build's man/, with velarion.1.gz and ja/velarion.1.gz)
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

built=$(realpath "$1")
for tool in man lexgrog localedef python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages-test.txt lists its package)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# man may read the pages as its own user.
chmod 755 "$work"

# A Japanese locale of our own: the machine need not have one.
localedef -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" 2>/dev/null || [[ -d "$work/ja_JP.UTF-8" ]] ||
  fail "could not make the ja_JP.UTF-8 locale"
export LOCPATH=$work

# As installed: man1 for every locale, ja/man1 for Japanese ones.
install -D -m 644 "$built/velarion.1.gz" "$work/man/man1/velarion.1.gz"
install -D -m 644 "$built/ja/velarion.1.gz" "$work/man/ja/man1/velarion.1.gz"
for page in velarion.1 ja/velarion.1; do
  cmp -s <(gzip -dc "$built/$page.gz") "$built/$page" || fail "$page.gz is not $page gzipped"
done

# Display columns of the widest line.
widest() {
  python3 -c '
import sys, unicodedata
print(max((sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line.rstrip("\n"))
           for line in open(sys.argv[1], encoding="utf-8")), default=0))' "$1"
}

# locale, a text only that page shows, the NAME line's description
check() {
  local locale=$1 shows=$2 name=$3
  LANG=$locale LC_ALL=$locale MANWIDTH=80 MANPATH="$work/man" MANPAGER=cat \
    man --warnings velarion >"$work/shown" 2>"$work/warnings" || fail "man velarion failed in $locale"
  [[ ! -s "$work/warnings" ]] || fail "groff warns in $locale: $(head -20 "$work/warnings")"
  grep -qF "$shows" "$work/shown" || fail "$locale shows another page: $(head -12 "$work/shown")"
  local width
  width=$(widest "$work/shown")
  ((width <= 80)) || fail "$locale: a line $width columns wide: $(grep -n '' "$work/shown" | head -40)"
  grep -qF "velarion - $name" "$work/shown" || fail "$locale: the NAME line is not \"velarion - $name\""
}
check ja_JP.UTF-8 '完了しました。' 'iTunes 11 自身では変えられない設定を変更する'
check C 'Stopped by signal' 'change settings of iTunes 11 that iTunes does not offer'

# whatis reads the NAME line of each page whole.
[[ "$(LANG=C lexgrog "$work/man/man1/velarion.1.gz")" == *'"velarion - change settings of iTunes 11 that iTunes does not offer"' ]] ||
  fail "whatis reads the English page's NAME as: $(lexgrog "$work/man/man1/velarion.1.gz")"
[[ "$(LANG=ja_JP.UTF-8 lexgrog "$work/man/ja/man1/velarion.1.gz")" == *'"velarion - iTunes 11 自身では変えられない設定を変更する"' ]] ||
  fail "whatis reads the Japanese page's NAME as: $(lexgrog "$work/man/ja/man1/velarion.1.gz")"
echo PASS
