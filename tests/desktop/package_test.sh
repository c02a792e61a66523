#!/usr/bin/env bash
# Builds the Debian package from the build tree given, checks what it holds and what it depends
# on, validates its desktop files, installs it into a scratch folder (dpkg-deb -x) and starts the
# installed vorlen offscreen until the app library, found beside it in the installed tree, has
# painted.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR}
work=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ]; then
        { kill -9 "$app_pid" && wait "$app_pid"; } 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package_test: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
expected=(
    /usr/bin/vorlen
    /usr/bin/vorlen-devserver
    /usr/lib/vorlen/libvorlen_app.so
    /usr/lib/vorlen/libvorlen_host_services.so
    /usr/share/applications/se.vorlen.Vorlen.desktop
    /usr/share/metainfo/se.vorlen.Vorlen.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/se.vorlen.Vorlen.svg
)
for size in 16 24 32 48 64 128 256 512; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/se.vorlen.Vorlen.png")
done
for path in "${expected[@]}"; do
    grep -qx "$path" "$work/contents" || fail "missing $path; the package holds:$(printf '\n  %s' $(cat "$work/contents"))"
done
# Nothing of the build (tests, benchmarks, static libraries, headers) comes along.
if grep -E '\.a$|/include/|_tests?$|bench_' "$work/contents"; then
    fail "the package holds build files (above)"
fi

# Computed dependencies (dpkg-shlibdeps) next to the ones listed by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6network6 libpulse0 libmpv2 libc6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = vorlen ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 0.1.0 ] || fail "version: $(dpkg-deb -f "$deb" Version)"

root=$work/root
dpkg-deb -x "$deb" "$root"
"$(dirname "$0")/validate_desktop_entry.sh" "$root/usr/share/applications/se.vorlen.Vorlen.desktop" ||
    fail "desktop entry invalid"
appstreamcli validate --no-net "$root/usr/share/metainfo/se.vorlen.Vorlen.metainfo.xml" >/dev/null ||
    fail "metainfo invalid"
for size in 16 512; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/se.vorlen.Vorlen.png
    # Width and height of a PNG: big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3*256+$4 "x" $7*256+$8 }')
    [ "$dims" = "${size}x${size}" ] || fail "icon $png is $dims"
done

# The installed program, its library found in ../lib/vorlen, not in the build tree.
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    HOME="$work/home" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
    VORLEN_BENCH_FIRST_FRAME=1 VORLEN_BENCH_PAINTED=vorlenApp \
    "$root/usr/bin/vorlen" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
# Waits for the line, or for the program to end without it (a failure guard, not a time limit
# of the test: 120 s is far beyond any start).
for _ in $(seq 1200); do
    grep -qx "painted vorlenApp" "$work/app.out" && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
grep -qx "first-frame" "$work/app.out" || { cat "$work/app.err" >&2; fail "the installed vorlen painted no frame"; }
grep -qx "painted vorlenApp" "$work/app.out" || {
    cat "$work/app.err" >&2
    fail "the installed vorlen did not show the app"
}
grep -q "could not start" "$work/app.err" && fail "the app did not start"
echo "package_test: $(basename "$deb") holds ${#expected[@]} checked files and starts"
