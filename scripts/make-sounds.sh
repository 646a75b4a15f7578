#!/usr/bin/env bash
# Makes the program's stored sounds (resources/sounds/*.wav) with sox:
# short PCM WAV files, 8-bit unsigned, mono.
# Usage: scripts/make-sounds.sh
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/resources/sounds"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pcm8=(-c 1 -b 8 -e unsigned-integer)

# MESSAGE: a short high blip, 44100 Hz, 0.12 s.
sox -n -r 44100 "${pcm8[@]}" "$out/MESSAGE.wav" synth 0.12 sine 1320 fade q 0.005 0.12 0.07 vol 0.7

# ICQ_O_O: two falling notes ("uh-oh"), 22050 Hz, 1.26 s in all.
sox -n -r 22050 "${pcm8[@]}" "$tmp/a.wav" synth 0.45 sine 988 fade q 0.01 0.45 0.12 vol 0.7
sox -n -r 22050 "${pcm8[@]}" "$tmp/gap.wav" trim 0 0.08
sox -n -r 22050 "${pcm8[@]}" "$tmp/b.wav" synth 0.73 sine 740 fade q 0.01 0.73 0.35 vol 0.7
sox "$tmp/a.wav" "$tmp/gap.wav" "$tmp/b.wav" "$out/ICQ_O_O.wav"

# JOIN: a rising sweep, 11025 Hz, 0.43 s.
sox -n -r 11025 "${pcm8[@]}" "$out/JOIN.wav" synth 0.43 sine 520-1040 fade q 0.01 0.43 0.1 vol 0.7

# PART: a falling sweep, 22050 Hz, 0.41 s.
sox -n -r 22050 "${pcm8[@]}" "$out/PART.wav" synth 0.41 sine 1040-520 fade q 0.01 0.41 0.1 vol 0.7

# TIMER: a plucked tick, 22050 Hz, 0.35 s.
sox -n -r 22050 "${pcm8[@]}" "$out/TIMER.wav" synth 0.35 pluck 880 fade q 0.002 0.35 0.2 vol 0.7

for f in "$out"/*.wav; do
    printf '%s: %s Hz, %s s\n' "$(basename "$f")" "$(soxi -r "$f")" "$(soxi -D "$f")"
done
