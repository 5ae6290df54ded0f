#!/usr/bin/env bash
# Installs the Debian packages of a set, where they are missing: as root with apt-get, as any
# other user through sudo. A user without sudo is told which packages are missing and the
# command to run as root, and the script fails.
#   scripts/install-deps.sh [run|test]
# run: what building and starting the program needs (a C++ compiler, CMake, Ninja, pkg-config,
# the ncurses headers); test (the default): all the rest too, for the tests, the style and
# layer checks, the fuzz targets, the Debian package and the benchmarks. apt's own output goes
# to a log, shown only when the installation fails; one line says what is installed.
set -euo pipefail
set_name=${1:-test}
run=(g++ cmake ninja-build pkg-config libncurses-dev)
# The run set without the packages that its packages merely recommend.
options=()
case "$set_name" in
  run) need=("${run[@]}"); options=(--no-install-recommends) ;;
  test)
    need=("${run[@]}" build-essential libgtest-dev libgmock-dev libbenchmark-dev tmux clang-16
          libclang-rt-16-dev clang-format-16 locales dpkg-dev file gzip git lintian mawk jq
          acl attr btrfs-progs dosfstools exfat-fuse exfatprogs fuse3 fusefat xfsprogs) ;;
  *)
    echo "install-deps: unknown set $set_name (run or test)" >&2
    exit 2 ;;
esac
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
  echo "install-deps: there is no sudo here; as root, run:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing the Debian packages that the $set_name set misses (with what they need): ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${sudo[@]}" apt-get update -q &&
       "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
         apt-get install -y -q "${options[@]}" "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: apt-get failed (its output above)" >&2
  exit 1
fi
