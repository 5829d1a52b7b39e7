#!/usr/bin/env bash
# Builds the Debian package of fringe (release preset) and checks it: the
# files it carries, its dependencies, and that the program unpacked from it
# finds its module and the photo on the sample scan.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${FRINGE_JOBS:-2}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target fringe module_file fringe_manual
rm -f build/release/fringe_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/fringe_*.deb)
echo "package: $deb"

fail() {
  echo "package-check: $*" >&2
  exit 1
}

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/fringe ./usr/lib/fringe/Fringe.9zf ./usr/share/man/man1/fringe.1.gz \
  ./usr/share/bash-completion/completions/fringe ./usr/share/zsh/vendor-completions/_fringe \
  ./usr/share/doc/fringe/json.md; do
  grep -q " $file\$" <<<"$contents" || fail "$deb lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libvips42" <<<"$depends" || fail "Depends lacks libvips42: $depends"
echo "depends: $depends"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
# Installed, the program finds its module relative to itself.
answer=$("$root/usr/bin/fringe" detect --json samples/scan.jpg)
grep -q '"status":"found"' <<<"$answer" || fail "the unpacked fringe found no photo: $answer"
"$root/usr/bin/fringe" --version
zcat "$root/usr/share/man/man1/fringe.1.gz" | grep -q '^\.SH "EXIT STATUS"' ||
  zcat "$root/usr/share/man/man1/fringe.1.gz" | grep -q '^\.SH EXIT STATUS' ||
  fail "the manual page has no EXIT STATUS section"
bash -n "$root/usr/share/bash-completion/completions/fringe" || fail "bash completion does not parse"
if command -v zsh >/dev/null; then
  zsh -n "$root/usr/share/zsh/vendor-completions/_fringe" || fail "zsh completion does not parse"
fi
echo "package-check: $deb carries the program, its module, the manual and completions, and works"
