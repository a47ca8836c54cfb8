#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, sourced by scripts/test.sh:
#   start_test_server   initdb in a temporary folder and start the server on a
#                       Unix socket there, as an unprivileged user; exports
#                       PGHOST, PGPORT and PGUSER. Exits non-zero, loudly,
#                       when the server cannot start.
#   stop_test_server    stops it and removes the folder (safe to call twice).
# Run as a command, it serves a test that needs a server of its own (one it
# may restart under the program):
#   bash scripts/test-server.sh start DIR     the cluster of DIR (made when the folder has none) started
#                                             on a socket there (PGHOST=DIR, port 5432); prints the user
#   bash scripts/test-server.sh restart DIR   stopped as an administrator restarts it, every session cut
#                                             off, and started again
#   bash scripts/test-server.sh stop DIR      stopped as an administrator stops it, every session cut off
#                                             (what it committed kept); DIR is left to the caller
pg_bin="${FOLIVANT_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
test_server_dir=""

# Runs a command as the cluster's owner: "postgres" when we are root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# initdb in DIR/data, a folder the cluster's owner may use.
cluster_init() {
  local dir="$1"
  if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ]; then
    echo "test server: no PostgreSQL server binaries (package postgresql)" >&2
    return 1
  fi
  mkdir -p "$dir"
  chmod 755 "$dir"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
  if ! as_owner "$pg_bin/initdb" -D "$dir/data" -U "$(as_owner id -un)" --auth=trust \
      --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    echo "test server: initdb failed:" >&2
    cat "$dir/initdb.log" >&2
    return 1
  fi
}

# Starts the cluster of DIR. A socket only, in the folder; nothing on the
# network. Durability is not what the tests are about: no fsync.
cluster_start() {
  local dir="$1"
  if ! as_owner "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=5432 \
          -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >/dev/null; then
    echo "test server: the server did not start:" >&2
    cat "$dir/server.log" >&2
    return 1
  fi
}

# Stops the cluster of DIR, its sessions cut off: at once, or in the mode
# given (fast: as an administrator's restart does).
cluster_stop() {
  local dir="$1" mode="${2:-immediate}"
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$pg_bin/pg_ctl" -D "$dir/data" -m "$mode" -w stop >/dev/null 2>&1 || true
  fi
}

start_test_server() {
  test_server_dir="$(mktemp -d "${TMPDIR:-/tmp}/folivant-pg.XXXXXX")"
  cluster_init "$test_server_dir" && cluster_start "$test_server_dir" || return 1
  export PGHOST="$test_server_dir" PGPORT=5432 PGUSER="$(as_owner id -un)"
  echo "test server: PostgreSQL running on $PGHOST"
}

stop_test_server() {
  [ -n "$test_server_dir" ] || return 0
  cluster_stop "$test_server_dir"
  rm -rf "$test_server_dir"
  test_server_dir=""
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  case "${1:-} ${2:+dir}" in
    "start dir") { [ -d "$2/data" ] || cluster_init "$2"; } && cluster_start "$2" && as_owner id -un ;;
    "restart dir") cluster_stop "$2" fast && cluster_start "$2" ;;
    "stop dir") cluster_stop "$2" fast ;;
    *) echo "usage: $0 start|restart|stop DIR" >&2; exit 2 ;;
  esac
fi
