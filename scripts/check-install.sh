#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks the installed tree: the
# files are there, the desktop entry and the AppStream metadata are valid, and
# the installed program, started with an empty home, keeps its profile in the
# XDG folders (nowhere in the prefix) and ends normally on SIGTERM; a second
# start of the same profile hands its irc:// link to the first and ends.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "check-install: $*" >&2; exit 1; }

for f in bin/brevlan-irc \
    share/applications/org.brevlan.BrevlanIrc.desktop \
    share/metainfo/org.brevlan.BrevlanIrc.metainfo.xml \
    share/icons/hicolor/scalable/apps/brevlan-irc.svg \
    share/icons/hicolor/48x48/apps/brevlan-irc.png \
    share/icons/hicolor/256x256/apps/brevlan-irc.png \
    share/man/man1/brevlan-irc.1; do
    [ -f "$prefix/$f" ] || fail "missing $f"
done
# The audio library, loaded on the first sound or voice.
compgen -G "$prefix/lib*/brevlan-irc/libbrevlan_audio.so" >/dev/null ||
    compgen -G "$prefix/lib/*/brevlan-irc/libbrevlan_audio.so" >/dev/null || fail "missing the audio library"
desktop-file-validate "$prefix/share/applications/org.brevlan.BrevlanIrc.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.brevlan.BrevlanIrc.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net "$prefix/share/metainfo/org.brevlan.BrevlanIrc.metainfo.xml"
grep -q '^MimeType=x-scheme-handler/irc;x-scheme-handler/ircs;$' \
    "$prefix/share/applications/org.brevlan.BrevlanIrc.desktop" || fail "no irc:// handler"

# Runs the installed program with its own home and the rest passed on, in
# place of the calling shell (which is a subshell or a bash -c).
run_program() {
    exec env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        "$prefix/bin/brevlan-irc" "$@"
}

# Runs the program until it has made its profile folder, then ends it with
# SIGTERM (it writes its files as it ends); $between, when set, runs in
# between. $1 is the folder to wait for; the rest is passed on.
run_until() {
    local wait_for=$1
    shift
    run_program "$@" &
    pid=$!
    for _ in $(seq 1 200); do
        [ -d "$wait_for" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended at start"
        sleep 0.1
    done
    [ -d "$wait_for" ] || fail "no profile folder $wait_for"
    sleep 1 # let the event loop start, so SIGTERM takes the normal way out
    [ -z "${between:-}" ] || $between
    kill -TERM "$pid"
    local rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" = 0 ] || fail "exit status $rc after SIGTERM"
    [ -d "$wait_for/IRC" ] || fail "no IRC folder in $wait_for"
}

mkdir -p "$work/home" "$work/runtime"
chmod 0700 "$work/runtime"
touch "$work/before"
sleep 0.01
run_until "$work/home/.local/share/brevlan-irc"
[ -f "$work/home/.config/brevlan-irc/Config.ini" ] || fail "no Config.ini in XDG_CONFIG_HOME"
for d in "$work/home/.config/brevlan-irc" "$work/home/.local/share/brevlan-irc"; do
    [ "$(stat -c %a "$d")" = 700 ] || fail "$d is not private"
done
written=$(find "$prefix" -newer "$work/before" ! -type d)
[ -z "$written" ] || fail "the program wrote into its prefix: $written"

# --profile keeps everything in the folder given.
run_until "$work/chosen" --profile "$work/chosen"
[ -f "$work/chosen/Config.ini" ] || fail "no Config.ini in the --profile folder"
# A second start of that profile hands its link to the running program and
# ends at once; the first takes the link's server into its server field, so
# it stores it at exit.
hand_link() {
    timeout 20 bash -c "$(declare -f run_program); $(declare -p work prefix); \
        run_program --profile '$work/chosen' 'irc://127.0.0.1:9/#brevlan'" ||
        fail "the second start did not hand its link and end"
    kill -0 "$pid" 2>/dev/null || fail "the first start ended when handed a link"
    sleep 1 # the first start opens the link from its event loop
}
between=hand_link run_until "$work/chosen" --profile "$work/chosen"
grep -q '^Server=127.0.0.1:9' "$work/chosen/Config.ini" ||
    fail "the running program did not take the handed link: $(grep '^Server=' "$work/chosen/Config.ini")"

echo "check-install: installed tree and profile folders are right"
