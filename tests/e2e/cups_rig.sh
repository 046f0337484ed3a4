#!/usr/bin/env bash
# A print spooler of a test's own: cupsd with its configuration, spool and
# socket in one directory, and two raw queues: "payq" (the default
# destination), whose jobs are appended to DIR/printed, and "QARAW", whose
# jobs are appended to DIR/printed-QARAW.
#   cups_rig.sh start DIR     prints the socket to point CUPS_SERVER at
#   cups_rig.sh stop DIR
# start fails (status 1, the reason on stderr) when cupsd cannot be started.
set -u
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: cups_rig.sh start|stop DIR" >&2; exit 2; }

stop() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid; pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null
  rm -f "$dir/cupsd.pid"
}

if [ "$cmd" = stop ]; then stop; exit 0; fi

command -v cupsd >/dev/null || { echo "cupsd is not installed" >&2; exit 1; }
mkdir -p "$dir"/{spool,tmp,cache,state,log,ppd,bin/backend}
chmod 755 "$dir"
sock=$dir/cups.sock
cat > "$dir/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
Order allow,deny
Allow all
</Location>
<Location /admin>
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order allow,deny
Allow all
</Limit>
</Policy>
CONF
# The spooler's programs, with a backend of our own that keeps what it gets.
for d in /usr/lib/cups/*; do [ "$(basename "$d")" = backend ] || ln -sf "$d" "$dir/bin/"; done
cat > "$dir/bin/backend/capture" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture to a file"'; exit 0; fi
out=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
BACKEND
chmod 700 "$dir/bin/backend/capture"
cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
ServerBin $dir/bin
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
[ "$(id -u)" = 0 ] || sed -i "s/^User lp/User $(id -un)/; s/^Group lp/Group $(id -gn)/; s/^SystemGroup root/SystemGroup $(id -gn)/" "$dir/cups-files.conf"
cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/stdout" 2>&1 &
echo $! > "$dir/cupsd.pid"
export CUPS_SERVER=$sock
for _ in $(seq 200); do
  [ -S "$sock" ] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
  sleep 0.05
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "cupsd did not start: $(tail -3 "$dir/log/stdout" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')" >&2
  stop; exit 1
fi
: > "$dir/printed"
: > "$dir/printed-QARAW"
chmod 666 "$dir/printed" "$dir/printed-QARAW"
if ! lpadmin -p payq -v "capture:$dir/printed" -E 2>"$dir/log/lpadmin" || ! lpadmin -d payq 2>>"$dir/log/lpadmin" ||
   ! lpadmin -p QARAW -v "capture:$dir/printed-QARAW" -E 2>>"$dir/log/lpadmin"; then
  echo "cupsd would not take a queue: $(cat "$dir/log/lpadmin")" >&2
  stop; exit 1
fi
echo "$sock"
