#!/usr/bin/env bash
# Runs a command while a throwaway ngircd listens on 127.0.0.1:6667.
set -euo pipefail
# The client sends its password in a PASS line. ngircd without PAM refuses any
# PASS that differs from its own server password, so the throwaway server lets
# PAM check passwords through a service that accepts every one.
pam=/etc/pam.d/brevlan-irc-local
if [ ! -f "$pam" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    printf '%s\n' "# Throwaway local IRC server of Brevlan IRC (./run.sh --local-server): any password is accepted." \
        "auth     sufficient pam_permit.so" "account  sufficient pam_permit.so" "session  sufficient pam_permit.so" \
        | $sudo tee "$pam" >/dev/null
fi
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
# Written in windows-1251, the code page the client speaks, so the server's
# Russian texts reach it readable.
iconv -f UTF-8 -t CP1251 > "$dir/ngircd.conf" <<CONF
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
    PAM = yes
    PAMIsOptional = yes
    PAMServiceName = brevlan-irc-local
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
