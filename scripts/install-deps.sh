#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging need, where they are
# missing: as root with apt-get, as any other user through sudo. A user without sudo is told
# which packages are missing and the command to run as root, and the script fails.
set -euo pipefail
need=(build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
      libbenchmark-dev tmux clang-16 libclang-rt-16-dev clang-format-16 locales
      dpkg-dev file gzip git lintian mawk jq xfsprogs btrfs-progs attr acl)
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
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
