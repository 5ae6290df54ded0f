#!/usr/bin/env bash
# Builds the Debian package (the workflow preset package: configure, build, cpack) as
# build-package/tandril_<version>_<architecture>.deb and checks it with lintian, every tag shown
# (-EvIL +pedantic); fails on any lintian error or warning. Installs the missing build packages
# first, with scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
rm -f build-package/tandril_*.deb
cmake --workflow --preset package
debs=(build-package/tandril_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: cpack made no single package: ${debs[*]}" >&2
  exit 1
fi
echo "package: lintian -EvIL +pedantic ${debs[0]}"
lintian -EvIL +pedantic --fail-on error,warning "${debs[0]}"
echo "package: ${debs[0]} has no lintian error or warning"
