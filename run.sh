#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the client.
#   ./run.sh                 the client
#   ./run.sh --local-server  the client and a throwaway InspIRCd on 127.0.0.1:6667, which
#                            accepts any password (refused when the port is taken)
set -euo pipefail
cd "$(dirname "$0")"
local_server=0
[ "${1:-}" = "--local-server" ] && local_server=1
scripts/deps.sh run
[ $local_server = 1 ] && scripts/deps.sh local-server
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBREVLAN_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ $local_server = 1 ]; then
    exec scripts/with-local-server.sh build/brevlan-irc
fi
exec build/brevlan-irc
