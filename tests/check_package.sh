#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it as a user's
# machine would see it: it holds exactly what the install puts down, its menu
# entry and AppStream metadata pass Debian's validators, lintian finds no
# error, and the programs run from the unpacked tree and find their pictures
# and their Japanese catalogue.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/out/varnel_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no varnel_<version>_<arch>.deb in $work/out"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "varnel_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file name $(basename "$deb")"

# Every file the install writes is in the package, and nothing else.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/root" && find . -type f | sed 's#^\./##' | sort) >"$work/installed"
# (Names may hold spaces: drop the five fields before the name, not split it.)
dpkg-deb -c "$deb" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}//; s#^\./##' | sort >"$work/packaged"
diff -u "$work/installed" "$work/packaged" || fail "the package's files differ from the install's"
for f in usr/bin/varnel usr/bin/varnel-sim usr/bin/varnelctl \
         usr/share/applications/varnel.desktop usr/share/metainfo/org.varnel.control.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/varnel.png usr/share/icons/hicolor/128x128/apps/varnel.png \
         usr/share/icons/hicolor/256x256/apps/varnel.png \
         usr/share/man/man1/varnel.1.gz usr/share/man/man1/varnel-sim.1.gz usr/share/man/man1/varnelctl.1.gz \
         usr/share/doc/varnel/copyright usr/share/doc/varnel/changelog.gz \
         usr/share/locale/ja/LC_MESSAGES/varnel.mo \
         usr/share/varnel/image/amp/startup.jpg usr/share/varnel/image/pc/main.png; do
    grep -qxF "$f" "$work/packaged" || fail "the package lacks $f"
done

# Dependencies: the libraries the binaries link, and the Japanese font.
depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-ipafont-gothic libwxgtk3.2 libc6; do
    [[ "$depends" == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

dpkg-deb -x "$deb" "$work/x"
desktop-file-validate "$work/x/usr/share/applications/varnel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/x/usr/share/metainfo/org.varnel.control.metainfo.xml" ||
    fail "appstreamcli validate"
lintian "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E:' "$work/lintian.log"; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors"
fi
grep '^W:' "$work/lintian.log" || true

# The unpacked programs run, and find the pictures beside them.
"$work/x/usr/bin/varnel" --version | grep -qx "varnel $version" || fail "varnel --version"
"$work/x/usr/bin/varnel-sim" --version >/dev/null || fail "varnel-sim --version"
(cd "$work" && env -u VARNEL_PICTURE_DIR "$work/x/usr/bin/varnelctl" defaults -o defaults.cnf) ||
    fail "varnelctl defaults from the unpacked package"
# The same defaults as the build tree's program writes with the source's
# pictures: the installed program found every picture it names.
(cd "$work" && VARNEL_PICTURE_DIR=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt") \
    "$build/varnelctl" defaults -o reference.cnf)
cmp -s "$work/defaults.cnf" "$work/reference.cnf" ||
    fail "the unpacked varnelctl did not find the installed pictures"
# The installed catalogue is the program's: it says "Port" in Japanese.
msgunfmt "$work/x/usr/share/locale/ja/LC_MESSAGES/varnel.mo" >"$work/ja.po" ||
    fail "msgunfmt cannot read the installed Japanese catalogue"
grep -qx 'msgstr "通信ポート"' "$work/ja.po" ||
    fail "the installed Japanese catalogue lacks the program's texts"
echo "package ok: $(basename "$deb"), $(wc -l <"$work/packaged") files"
