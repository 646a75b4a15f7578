#!/usr/bin/env bash
# Runs a command while a throwaway InspIRCd listens on 127.0.0.1 (port 6667,
# or BREVLAN_LOCAL_SERVER_PORT). Its configuration lives in a temporary folder
# that is removed afterwards; nothing of the system's configuration is read or
# changed. The server has no password, so any password a client sends in PASS
# is accepted. A port that is already taken is refused: a server there is not
# ours, and the client would hand it the password.
set -euo pipefail
port=${BREVLAN_LOCAL_SERVER_PORT:-6667}
if [ $# -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "invalid port: $port" >&2
    exit 2
fi

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if listening "$port"; then
    echo "port 127.0.0.1:$port is taken by another program; the local server is not started" >&2
    exit 1
fi

dir=$(mktemp -d)
pid=""
stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The texts are written in windows-1251, the code page the client speaks, so
# the server's Russian texts reach it readable.
iconv -f UTF-8 -t CP1251 >"$dir/motd.txt" <<'MOTD'
Добро пожаловать на локальный сервер
MOTD
iconv -f UTF-8 -t CP1251 >"$dir/inspircd.conf" <<CONF
<server name="irc.localhost" description="Brevlan IRC local test server" network="Local">
<admin name="Brevlan IRC" nick="admin" email="admin@localhost">
<bind address="127.0.0.1" port="$port" type="clients">
<connect name="local" allow="*" timeout="60" pingfreq="120" hardsendq="1M" softsendq="10240"
         recvq="10K" threshold="100" commandrate="100000" fakelag="no" localmax="100"
         globalmax="100" resolvehostnames="no" useident="no">
<files motd="$dir/motd.txt">
<pid file="$dir/inspircd.pid">
<log method="file" type="* -USERINPUT -USEROUTPUT" level="default" target="$dir/inspircd.log">
<limits maxnick="30">
<options allowzerolimit="no">
<module name="permchannels">
<permchannels channel="#test" modes="nt" topic="Канал для проб">
CONF

args=(--config "$dir/inspircd.conf" --nofork --nopid)
# InspIRCd refuses to run as root unless told; the server binds loopback only.
[ "$(id -u)" -eq 0 ] && args+=(--runasroot)
inspircd "${args[@]}" >"$dir/inspircd.out" 2>&1 &
pid=$!

# Wait until this server listens; a server that ends first failed to start.
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the local server did not start:" >&2
        cat "$dir/inspircd.out" "$dir/inspircd.log" >&2 2>/dev/null || true
        exit 1
    fi
    if listening "$port"; then
        break
    fi
    sleep 0.1
done
if ! listening "$port"; then
    echo "the local server does not listen on 127.0.0.1:$port" >&2
    exit 1
fi
# The listener must be this server's, not one that took the port meanwhile.
if command -v ss >/dev/null 2>&1 && ! ss -Hltnp "sport = :$port" | grep -q "pid=$pid,"; then
    echo "127.0.0.1:$port is served by another program; the client is not started" >&2
    exit 1
fi
echo "InspIRCd on 127.0.0.1:$port (choose \"localhost\" in the server field)"
status=0
"$@" || status=$?
exit $status
