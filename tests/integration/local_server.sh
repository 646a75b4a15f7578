#!/usr/bin/env bash
# ./run.sh --local-server's server: scripts/with-local-server.sh starts a
# throwaway InspIRCd on a free loopback port, which registers a client that
# sends any password, refuses a second start on the taken port, and is gone
# when the command ends.
set -euo pipefail
script="$1/scripts/with-local-server.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for _ in $(seq 1 50); do
    candidate=$((20000 + RANDOM % 30000))
    if ! listening "$candidate"; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || { echo "no free port"; exit 1; }
export BREVLAN_LOCAL_SERVER_PORT=$port

# Run inside the server's lifetime: a registration with a password, and a
# second start on the same port, which must refuse without running its command.
cat >"$work/client.sh" <<'CLIENT'
set -euo pipefail
port=$BREVLAN_LOCAL_SERVER_PORT
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'PASS whatever-the-user-typed\r\nNICK tester\r\nUSER t 0 * :t\r\n' >&3
registered=0
while IFS= read -r -t 10 line <&3; do
    case "$line" in
        *" 001 tester "*) registered=1; printf 'JOIN #test\r\n' >&3 ;;
        *" 332 tester #test "*) echo "$line" >"$WORK/topic"; break ;;
        *" 464 "*|ERROR*) echo "refused: $line"; exit 1 ;;
    esac
done
[ $registered = 1 ] || { echo "no 001"; exit 1; }
status=0
"$SCRIPT" touch "$WORK/second-ran" 2>"$WORK/second.err" || status=$?
[ $status -ne 0 ] || { echo "a second server started on a taken port"; exit 1; }
[ ! -e "$WORK/second-ran" ] || { echo "the command ran on a taken port"; exit 1; }
grep -q "taken" "$WORK/second.err" || { cat "$WORK/second.err"; exit 1; }
touch "$WORK/client-done"
CLIENT
WORK=$work SCRIPT=$script "$script" bash "$work/client.sh"
[ -e "$work/client-done" ] || { echo "the client checks did not finish"; exit 1; }
# The channel's topic arrives in windows-1251.
iconv -f CP1251 -t UTF-8 "$work/topic" | grep -q "Канал для проб" || { cat "$work/topic"; exit 1; }
if listening "$port"; then
    echo "the server still listens after the command ended"
    exit 1
fi
echo "local server: ok"
