#!/usr/bin/env bash
# The installed tree as `cmake --install` lays it out, without a display.
#   installed_tree.sh CMAKE BUILD_FOLDER SOURCE_FOLDER
# Exactly the expected files land under the prefix (no test program, no sample-bundle maker),
# the resources are the repository's bytes, the icons have the size their folder names, the
# desktop entry and the metainfo pass their validators and name each other, the program and the
# icon, as installed. The root helper is there, 0755 (writable by its owner alone), and the
# polkit action is well-formed XML that names the helper where this install put it (a prefix the
# build was not configured with, so the path is the install's own), asks for an administrator in every case, and speaks Japanese; the Debian
# package's copyright file is in the machine-readable format.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake=$1
build=$2
source=$3
id=org.velarion.velarion11
prefix=$(mktemp -d)
installed_helper=$prefix/libexec/velarion/velarion-grant
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Installed path -> the repository file it must equal ("-" for the program, built not copied).
declare -A expected=(
  [bin/velarion]=-
  [libexec/velarion/velarion-grant]=-
  [share/polkit-1/actions/$id.policy]=-
  [share/velarion/genre.txt]=resources/genre.txt
  [share/velarion/Velarion11.png]=resources/Velarion11.png
  [share/applications/$id.desktop]=packaging/$id.desktop
  [share/metainfo/$id.metainfo.xml]=packaging/$id.metainfo.xml
  [share/icons/hicolor/48x48/apps/$id.png]=packaging/icons/48x48/$id.png
  [share/icons/hicolor/128x128/apps/$id.png]=packaging/icons/128x128/$id.png
  [share/icons/hicolor/256x256/apps/$id.png]=packaging/icons/256x256/$id.png
  [share/doc/velarion/copyright]=packaging/copyright
  [share/man/man1/velarion.1.gz]=-
  [share/man/ja/man1/velarion.1.gz]=-
)

installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${!expected[@]}" | sort)
if [[ "$installed" != "$wanted" ]]; then
  diff <(echo "$wanted") <(echo "$installed") >&2 || true
  fail "the installed files are not the expected ones (< expected, > installed)"
fi

[[ -x "$prefix/bin/velarion" ]] || fail "bin/velarion is not executable"
[[ "$(stat -c %a "$prefix/libexec/velarion/velarion-grant")" == 755 ]] ||
  fail "libexec/velarion/velarion-grant is not 0755"

policy="$prefix/share/polkit-1/actions/$id.policy"
xmllint --nonet --noout "$policy" || fail "$id.policy is not well-formed XML"
xpath() { xmllint --nonet --xpath "$1" "$policy"; }
[[ "$(xpath 'string(//action/@id)')" == "$id.grant" ]] || fail "the policy's action is not $id.grant"
[[ "$(xpath 'string(//action/annotate[@key="org.freedesktop.policykit.exec.path"])')" == "$installed_helper" ]] ||
  fail "the policy does not name the installed helper $installed_helper"
[[ "$installed_helper" == */libexec/velarion/velarion-grant ]] || fail "the helper is not installed in libexec/velarion"
for when in allow_any allow_inactive allow_active; do
  [[ "$(xpath "string(//action/defaults/$when)")" == auth_admin ]] || fail "$when is not auth_admin"
done
[[ "$(xpath 'string(//action/message[@xml:lang="ja"])')" == 'iTunes の言語フォルダをあなたのアカウントで変更できるようにします: $(command_line)' ]] ||
  fail "the policy's Japanese message is not the program's"
[[ -n "$(xpath 'string(//action/message[not(@xml:lang)])')" ]] || fail "the policy has no English message"
for path in "${!expected[@]}"; do
  origin=${expected[$path]}
  [[ "$origin" == - ]] && continue
  cmp -s "$prefix/$path" "$source/$origin" || fail "$path differs from $origin"
done

for icon in "$prefix"/share/icons/hicolor/*/apps/$id.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  [[ "$(identify -format '%wx%h' "$icon")" == "$size" ]] || fail "the icon in $size is not $size"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $id.metainfo.xml"

# The Debian package's copyright file is machine-readable, and every licence it names is written
# out in it.
/usr/bin/python3 - "$prefix/share/doc/velarion/copyright" <<'EOF' || fail "the copyright file is not machine-readable"
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as file:
    copyright = Copyright(file, strict=True)
written = {p.license.synopsis for p in copyright.all_license_paragraphs()}
named = [p.license.synopsis for p in copyright.all_files_paragraphs()]
sys.exit(0 if named and all(name in written for name in named) else 1)
EOF

# The man pages (English, and Japanese for Japanese locales) are the help's text, gzipped: pages
# of section 1, with every option the help names.
for gzipped in "$prefix/share/man/man1/velarion.1.gz" "$prefix/share/man/ja/man1/velarion.1.gz"; do
  page="$prefix/page"
  gzip -dc "$gzipped" >"$page" || fail "$gzipped is not gzipped"
  [[ "$(head -n 1 "$page")" == '.TH VELARION 1 '* ]] || fail "$gzipped is no man page of section 1"
  groff -k -man -Tutf8 -ww -z "$page" 2>"$prefix/groff.log" && [[ ! -s "$prefix/groff.log" ]] ||
    fail "groff reads $gzipped with warnings: $(cat "$prefix/groff.log")"
  rm "$prefix/groff.log"
  for option in $("$prefix/bin/velarion" --help | grep -o '^  --[a-z-]*'); do
    grep -qF ".B ${option//-/'\-'}" "$page" || fail "$gzipped does not describe $option"
  done
  rm "$page"
done

# What the entries name must be what was installed.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ -x "$prefix/bin/$(entry Exec)" ]] || fail "Exec=$(entry Exec) is not an installed program"
[[ "$(entry Icon)" == "$id" ]] || fail "Icon=$(entry Icon) is not the installed icon $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $id.desktop"
grep -q "<binary>$(entry Exec)</binary>" "$metainfo" || fail "the metainfo does not provide $(entry Exec)"
echo "PASS"
