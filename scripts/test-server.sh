#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, sourced by scripts/test.sh:
#   start_test_server   initdb in a temporary folder and start the server on a
#                       Unix socket there, as an unprivileged user; exports
#                       PGHOST, PGPORT and PGUSER. Exits non-zero, loudly,
#                       when the server cannot start.
#   stop_test_server    stops it and removes the folder (safe to call twice).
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

start_test_server() {
  if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ]; then
    echo "test server: no PostgreSQL server binaries (package postgresql)" >&2
    return 1
  fi
  test_server_dir="$(mktemp -d "${TMPDIR:-/tmp}/folivant-pg.XXXXXX")"
  chmod 755 "$test_server_dir"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$test_server_dir"
  local owner
  owner="$(as_owner id -un)"
  if ! as_owner "$pg_bin/initdb" -D "$test_server_dir/data" -U "$owner" --auth=trust \
      --encoding=UTF8 --locale=C.UTF-8 >"$test_server_dir/initdb.log" 2>&1; then
    echo "test server: initdb failed:" >&2
    cat "$test_server_dir/initdb.log" >&2
    return 1
  fi
  # A socket only, in the folder; nothing on the network. Durability is not
  # what the tests are about: no fsync.
  if ! as_owner "$pg_bin/pg_ctl" -D "$test_server_dir/data" -l "$test_server_dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$test_server_dir' -c port=5432 \
          -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
      start >/dev/null; then
    echo "test server: the server did not start:" >&2
    cat "$test_server_dir/server.log" >&2
    return 1
  fi
  export PGHOST="$test_server_dir" PGPORT=5432 PGUSER="$owner"
  echo "test server: PostgreSQL running on $PGHOST"
}

stop_test_server() {
  [ -n "$test_server_dir" ] || return 0
  if [ -f "$test_server_dir/data/postmaster.pid" ]; then
    as_owner "$pg_bin/pg_ctl" -D "$test_server_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$test_server_dir"
  test_server_dir=""
}
