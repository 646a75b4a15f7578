#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
# Layers, lowest first: engine <- platform <- view <- {bot, tools} <- chat <- app.
# bot and tools sit side by side: neither includes the other.
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
    case "$1" in
    engine) echo 0 ;; platform) echo 1 ;; view) echo 2 ;; bot | tools) echo 3 ;;
    chat) echo 4 ;; app) echo 5 ;; *) echo -1 ;;
    esac
}
status=0
for layer in engine platform view bot tools chat app; do
    own=$(rank "$layer")
    while IFS= read -r hit; do
        file=${hit%%:*}
        target=$(sed -E 's/.*#include[[:space:]]*"([a-z]+)\/.*/\1/' <<<"$hit")
        theirs=$(rank "$target")
        [ "$theirs" -lt 0 ] && continue
        if [ "$theirs" -gt "$own" ] || { [ "$theirs" -eq "$own" ] && [ "$target" != "$layer" ]; }; then
            echo "layer check: $file ($layer) includes $target: ${hit#*:}"
            status=1
        fi
    done < <(grep -HnE '^[[:space:]]*#include[[:space:]]*"[a-z]+/' -r "$layer" --include='*.h' --include='*.cpp' || true)
    # The engine is standard C++ only.
    if [ "$layer" = engine ] && grep -rlE '^[[:space:]]*#include[[:space:]]*<Q' engine >/dev/null; then
        echo "layer check: the engine includes Qt:"; grep -rnE '^[[:space:]]*#include[[:space:]]*<Q' engine
        status=1
    fi
done
# QtKeychain is the platform's business: nothing else includes it.
if grep -rlE '^[[:space:]]*#include[[:space:]]*<qt6keychain/' engine view bot tools chat app >/dev/null; then
    echo "layer check: QtKeychain outside the platform:"
    grep -rnE '^[[:space:]]*#include[[:space:]]*<qt6keychain/' engine view bot tools chat app
    status=1
fi
[ "$status" -eq 0 ] && echo "layer check: every include points down"
exit "$status"
