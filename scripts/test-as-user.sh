#!/usr/bin/env bash
# Runs the tests whose result depends on the user who runs them (the CTest label `users`:
# access rights, refusals of read-only files, the copies' modes and owners, mounts) as an
# unprivileged user, so that a test that passes only as root is found.
#   scripts/test-as-user.sh [USER]    (USER: nobody unless given)
# As root: the sources are copied into a temporary folder that USER owns, configured, built
# (preset default) and tested there by USER, and the folder is removed at the end however the
# run ends. As any other user, who is unprivileged already: the tests of that label run in the
# default build (`build`, which `./test.sh` makes) as that user.
set -euo pipefail
cd "$(dirname "$0")/.."
user=${1:-nobody}
jobs=$(nproc)

if [ "$(id -u)" -ne 0 ]; then
  echo "=== tests labelled users, as $(id -un)"
  status=0
  ctest --preset default -L users --no-tests=error -j "$jobs" || status=$?
  scripts/skipped-tests.sh build
  exit "$status"
fi

if ! id "$user" >/dev/null 2>&1; then
  echo "test-as-user: there is no user $user" >&2
  exit 2
fi
group=$(id -gn "$user")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chown "$user:$group" "$work"
# Without SHELL, as for a user who has no shell of their own (nobody's login shell is nologin):
# a test that starts a program through the user's shell fails here, whoever runs this.
as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups \
    env -u SHELL HOME="$work" TMPDIR="$work/tmp" "$@"
}
as_user mkdir "$work/src" "$work/tmp"
# The sources as they stand, without the builds and the history.
tar -C . --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - . |
  as_user tar -C "$work/src" -xf -
echo "=== tests labelled users, as $user (a build of their own)"
if ! (cd "$work/src" && as_user cmake --preset default && as_user cmake --build --preset default -j "$jobs") \
    >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "test-as-user: the build as $user failed" >&2
  exit 1
fi
status=0
(cd "$work/src" && as_user ctest --preset default -L users --no-tests=error -j "$jobs") || status=$?
scripts/skipped-tests.sh "$work/src/build"
exit "$status"
