#!/usr/bin/env bash
# Builds the Debian package and tries it as a user would: installs it with
# dpkg and lets apt bring what it depends on, runs the installed program
# without a display (--version, --init and --check on a temporary data
# folder), removes the package and makes sure the data folder survived.
# Needs root and a machine where the package may be installed and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package: skipped (installing a package needs root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' folivant 2>/dev/null | grep -q "install ok installed"; then
  echo "test-package: folivant is installed on this machine already; not touching it" >&2
  exit 1
fi
deb="$(scripts/package.sh | tail -n 1)"
data="$(mktemp -d)"
export DEBIAN_FRONTEND=noninteractive
cleanup() {
  apt-get remove -y -o DPkg::Lock::Timeout=300 folivant >/dev/null 2>&1 || true
  rm -rf "$data"
}
trap cleanup EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

# dpkg takes no lock timeout: wait while another package tool runs.
for attempt in $(seq 60); do
  if out="$(dpkg -i "$deb" 2>&1)"; then break; fi
  if ! grep -q "lock" <<<"$out"; then
    # Missing dependencies leave the package unconfigured; apt brings them.
    apt-get -f install -y -o DPkg::Lock::Timeout=300 >/dev/null
    break
  fi
  sleep 5
done
dpkg-query -W -f='${Status}' folivant | grep -q "install ok installed" || fail "the package did not install"

version="$(/usr/bin/folivant --version)"
[ "$version" = "folivant $(dpkg-query -W -f='${Version}' folivant)" ] || fail "--version says '$version'"
/usr/bin/folivant --init --data-dir "$data/desk" >/dev/null
[ -s "$data/desk/Folivant.db" ] || fail "--init made no database"
/usr/bin/folivant --check --data-dir "$data/desk" >/dev/null || fail "--check failed on a new database"
FOLIVANT_DATA_DIR="$data/desk" /usr/bin/folivant --check >/dev/null || fail "FOLIVANT_DATA_DIR was not used"
cp "$data/desk/Folivant.db" "$data/copy.db"
echo n | /usr/bin/folivant --restore "$data/copy.db" --data-dir "$data/desk" >/dev/null && fail "--restore ran without a yes"
echo y | /usr/bin/folivant --restore "$data/copy.db" --data-dir "$data/desk" >/dev/null || fail "--restore failed"
ls "$data/desk/backups/"Folivant-*-before-restore.db >/dev/null || fail "--restore kept no copy of the replaced database"
for file in /usr/share/applications/folivant.desktop /usr/share/icons/hicolor/48x48/apps/folivant.png \
  /usr/share/man/man1/folivant.1.gz /usr/share/man/zh_CN/man1/folivant.1.gz \
  /usr/share/doc/folivant/使用说明.html /usr/share/doc/folivant/copyright /usr/share/doc/folivant/changelog.gz; do
  [ -s "$file" ] || fail "$file is missing"
done
desktop-file-validate /usr/share/applications/folivant.desktop | grep -v "hint:" | grep . && fail "desktop entry"

apt-get remove -y -o DPkg::Lock::Timeout=300 folivant >/dev/null
[ ! -e /usr/bin/folivant ] || fail "the program is still there after removal"
[ -s "$data/desk/Folivant.db" ] || fail "removing the package removed the data"
echo "test-package: $(basename "$deb") ($(stat -c %s "$deb") bytes) installed, ran and was removed"
