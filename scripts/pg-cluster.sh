#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for tests and benchmarks, in a private folder: the server
# listens only on a unix socket in that folder (no TCP), trusts whoever can reach the socket
# (but members of the role password_login, who log in with their password), and skips fsync. Run as root, the folder belongs to the postgres user, since initdb and the
# server refuse to run as root.
#
#   scripts/pg-cluster.sh start [DIR]   makes DIR (a new folder under /tmp when not given), creates
#                                       the cluster there unless it has one, starts the server and
#                                       prints its administrator URI: postgresql://postgres@/postgres?host=DIR
#   scripts/pg-cluster.sh standby PRIMARY_DIR [DIR]
#                                       makes DIR a hot standby of the running cluster in PRIMARY_DIR
#                                       (pg_basebackup -R: streaming replication over the primary's
#                                       socket), starts it with hot_standby = on and prints its URI;
#                                       halt, start and stop take DIR as for any cluster
#   scripts/pg-cluster.sh halt DIR [immediate|fast]
#                                       stops the server: at once, as a crash would (immediate), or
#                                       ending every session first (fast, a shutdown); the folder
#                                       stays, and start DIR starts it again
#   scripts/pg-cluster.sh stop DIR      stops the server and removes DIR
#
# A cluster that cannot start makes the script fail with the server's own words.
set -euo pipefail

bindir=${VEN111_PG_BINDIR:-/usr/lib/postgresql/15/bin}
port=5432 # names the socket file only; clusters in different folders never meet

die() {
  echo "pg-cluster: $*" >&2
  exit 1
}

# Runs a server program as the folder's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

usage() {
  die "usage: $0 start [DIR] | standby PRIMARY_DIR [DIR] | halt DIR [immediate|fast] | stop DIR"
}

# Starts the server of the cluster in $1 (a primary, or a standby when it has standby.signal).
run_server() {
  local dir=$1
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -s \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c timezone=UTC -c log_timezone=UTC \
        -c max_connections=200 -c hot_standby=on -c wal_level=replica" start; then
    tail -n 20 "$dir/server.log" >&2 || true
    die "the server in $dir did not start"
  fi
}

start() {
  local dir=${1:-}
  [ -x "$bindir/initdb" ] || die "PostgreSQL 15 is not installed ($bindir/initdb is missing); run scripts/install-deps.sh"
  if [ -z "$dir" ]; then
    dir=$(mktemp -d /tmp/ven111-pg.XXXXXX)
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || die "there is no postgres user to run the server as (install postgresql-15)"
    chown postgres:postgres "$dir"
  fi
  chmod 700 "$dir"

  if [ ! -f "$dir/data/PG_VERSION" ]; then
    if ! as_owner "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 \
      --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      die "initdb failed in $dir"
    fi
    {
      echo "local all +password_login scram-sha-256"
      echo "local all all trust"
      echo "local replication all trust"
    } | as_owner tee "$dir/data/pg_hba.conf" >/dev/null
  fi
  run_server "$dir"
  local uri="postgresql://postgres@/postgres?host=$dir&port=$port"
  # Members of password_login must give their password, as on a production server; everyone
  # else is trusted. The tests of wrong passwords and of the password prompt log in so.
  if [ ! -f "$dir/roles.done" ]; then
    psql "$uri" -q -v ON_ERROR_STOP=1 -c "CREATE ROLE password_login NOLOGIN" >/dev/null ||
      die "could not create the role password_login in $dir"
    touch "$dir/roles.done"
  fi
  echo "$uri"
}

standby() {
  local primary=${1:-} dir=${2:-}
  [ -n "$primary" ] || usage
  primary=$(cd "$primary" && pwd)
  [ -f "$primary/data/postmaster.pid" ] || die "no server runs in $primary"
  if [ -z "$dir" ]; then
    dir=$(mktemp -d /tmp/ven111-pg.XXXXXX)
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$dir"
  fi
  chmod 700 "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    # The copy holds the primary's roles and databases; -R writes primary_conninfo and
    # standby.signal, so the server starts as a standby streaming from the primary.
    if ! as_owner "$bindir/pg_basebackup" -D "$dir/data" -R -X stream -c fast --no-sync \
      -d "host=$primary port=$port user=postgres" >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      die "pg_basebackup from $primary failed"
    fi
    touch "$dir/roles.done"
  fi
  run_server "$dir"
  echo "postgresql://postgres@/postgres?host=$dir&port=$port"
}

halt() {
  local dir=${1:-} mode=${2:-immediate}
  [ -n "$dir" ] || usage
  case "$mode" in immediate | fast) ;; *) usage ;; esac
  [ -f "$dir/data/postmaster.pid" ] || return 0
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m "$mode" -w -s stop
}

stop() {
  local dir=${1:-}
  [ -n "$dir" ] || usage
  [ -d "$dir" ] || return 0
  # Only a folder this script made is removed.
  if [ ! -f "$dir/initdb.log" ] && [ -n "$(ls -A "$dir")" ]; then
    die "$dir does not hold a cluster of this script; not removing it"
  fi
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 30 -s stop ||
      as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w -s stop || true
  fi
  rm -rf "$dir"
}

case "${1:-}" in
start)
  if [ -f "${2:-/nonexistent}/data/standby.signal" ]; then
    run_server "$(cd "$2" && pwd)"
    echo "postgresql://postgres@/postgres?host=$(cd "$2" && pwd)&port=$port"
  else
    start "${2:-}"
  fi
  ;;
standby) standby "${2:-}" "${3:-}" ;;
halt) halt "${2:-}" "${3:-}" ;;
stop) stop "${2:-}" ;;
*) usage ;;
esac
