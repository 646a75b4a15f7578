#!/usr/bin/env bash
# Runs a command while a throwaway ngircd listens on 127.0.0.1:6667.
set -euo pipefail
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
cat > "$dir/ngircd.conf" <<CONF
[Global]
    Name = irc.localhost
    Info = Brevlan IRC local test server
    Listen = 127.0.0.1
    Ports = 6667
    PidFile = $dir/ngircd.pid
    MotdPhrase = Добро пожаловать на локальный сервер
[Limits]
    MaxNickLength = 30
[Options]
    PAM = no
    Ident = no
    DNS = no
[Channel]
    Name = #test
    Topic = Канал для проб
CONF
ngircd --nodaemon --config "$dir/ngircd.conf" >"$dir/ngircd.log" 2>&1 &
pid=$!
sleep 0.5
echo "ngircd on 127.0.0.1:6667 (choose \"localhost\" in the server field)"
"$@"
