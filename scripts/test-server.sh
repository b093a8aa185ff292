#!/usr/bin/env bash
# Usage: scripts/test-server.sh run -- <command> [args...]
#
# Runs the command against a private, throwaway PostgreSQL server and returns its exit status.
# The server lives in a fresh temporary folder (data, log, socket, password file) and is stopped
# and the folder removed when the command ends, fails or is interrupted. For the command:
#   CORVANTIS_TEST_SERVER  libpq connection string of the maintenance database, as the login
#                          role corvantis_test (CREATEDB), over TCP on 127.0.0.1
#   PGPASSFILE             the password file holding that role's password, made for this run
# The password is never on a command line, in a log or in an environment variable.
set -euo pipefail

usage() {
  echo "usage: $0 run -- <command> [args...]" >&2
  exit 2
}
[ "${1:-}" = run ] || usage
shift
[ "${1:-}" = -- ] || usage
shift
[ $# -gt 0 ] || usage

# Debian installs each major version under its own folder, outside PATH.
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "test-server: PostgreSQL is not installed (run scripts/install-deps.sh)" >&2
  exit 1
fi

# As root the server runs as the package's unprivileged system user; the folder must then be
# reachable by it, so it goes under /tmp rather than a TMPDIR that may be private to root.
as_server=()
tmp_parent=${TMPDIR:-/tmp}
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "test-server: no 'postgres' system user" >&2; exit 1; }
  as_server=(runuser -u postgres --)
  tmp_parent=/tmp
fi

folder=$(mktemp -d "$tmp_parent/corvantis-pg.XXXXXXXX")
data=$folder/data
log=$folder/server.log
started=""

cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$started" ]; then
    "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

fail() {
  echo "test-server: $1" >&2
  if [ -s "$log" ]; then
    echo "--- server log (last lines) ---" >&2
    tail -n 30 "$log" >&2
  fi
  exit 1
}

[ ${#as_server[@]} -eq 0 ] || chown postgres: "$folder"
chmod 700 "$folder"

"${as_server[@]}" "$bindir/initdb" -D "$data" -E UTF8 --locale=C.UTF-8 --no-sync \
  --auth-local=peer --auth-host=reject >"$folder/initdb.log" 2>&1 ||
  { cat "$folder/initdb.log" >&2; fail "initdb failed"; }

# Only the socket (in this private folder, peer-checked) reaches the superuser; the test role
# comes in over TCP with its password.
"${as_server[@]}" tee "$data/pg_hba.conf" >/dev/null <<'EOF'
local  all  all                             peer
host   all  corvantis_test  127.0.0.1/32    scram-sha-256
EOF

# Nothing here needs to survive a crash, so durability is traded for speed.
options="-c listen_addresses=127.0.0.1 -c unix_socket_directories='$folder'"
options+=" -c unix_socket_permissions=0700 -c fsync=off -c synchronous_commit=off"
options+=" -c full_page_writes=off -c max_connections=200 -c log_statement=none"

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Two runs at once may pick the same free port; the loser sees the bind fail and tries another.
for _ in {1..10}; do
  port=$((20000 + RANDOM % 40000))
  port_in_use "$port" && continue
  : >"$log"
  [ ${#as_server[@]} -eq 0 ] || chown postgres: "$log"
  if "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "$options -c port=$port" start >/dev/null 2>&1; then
    started=yes
    break
  fi
  grep -q 'could not bind\|already in use' "$log" || fail "the server did not start"
done
[ -n "$started" ] || fail "no free port found for the server"

# A password for this run only: kept in a shell variable (not exported), handed to the server
# on psql's standard input with statement logging off, and to clients through the password file.
password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
(
  umask 077
  printf '127.0.0.1:%s:*:corvantis_test:%s\n' "$port" "$password" >"$folder/pgpass"
)
"${as_server[@]}" "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder" -p "$port" -d postgres \
  >/dev/null 2>"$folder/psql.log" <<EOF || { cat "$folder/psql.log" >&2; fail "could not create the test role"; }
SET log_statement = 'none';
SET log_min_error_statement = 'panic';
SET password_encryption = 'scram-sha-256';
CREATE ROLE corvantis_test LOGIN CREATEDB PASSWORD '$password';
EOF
unset password

export PGPASSFILE=$folder/pgpass
export CORVANTIS_TEST_SERVER="host=127.0.0.1 port=$port user=corvantis_test dbname=postgres"

# The command stays in the foreground so that Ctrl-C reaches it; the traps clean up after it.
set +e
"$@"
status=$?
set -e
exit "$status"
