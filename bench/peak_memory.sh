#!/usr/bin/env bash
# The program's peak memory while it shows a folder of N files: it is started in tmux in that
# folder, and its high-water mark is read once the main window is drawn. A measurement that
# fails (no window drawn, no high-water mark read) prints the row as FAILED and exits 1.
#   bench/peak_memory.sh [--folder=DIR --names=WHAT] [--target-mib=64] PROGRAM [N]
# Without --folder, a folder of N long names is written for the run and removed after it;
# with it, DIR (left as it is) must hold N files, which the row calls "N WHAT".
set -euo pipefail
given=""
names="files"
target_mib=64
while [ $# -gt 0 ]; do
  case "$1" in
    --folder=*) given=${1#--folder=} ;;
    --names=*) names=${1#--names=} ;;
    --target-mib=*) target_mib=${1#--target-mib=} ;;
    *) break ;;
  esac
  shift
done
count=${2:-100000}
figure="peak memory, $count $names shown (MiB)"
row() { printf 'FIGURE\t%s\tnone\t%s\tat most %s MiB\n' "$figure" "$1" "$target_mib"; }
# The tmux server's socket, in a folder of the run's own that goes with it.
sockets=$(mktemp -d)
socket="$sockets/socket"
measured=""
folder=""
finish() {
  local status=$?
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$sockets"
  [ -n "$given" ] || [ -z "$folder" ] || rm -rf "$folder"
  if [ -z "$measured" ]; then
    row FAILED
    [ "$status" -ne 0 ] || status=1
  fi
  exit "$status"
}
trap finish EXIT

program=$(realpath "$1")
if [ -n "$given" ]; then
  folder=$given
  found=$(find "$folder" -mindepth 1 -maxdepth 1 -type f -printf . | wc -c)
  if [ "$found" -ne "$count" ]; then
    echo "$folder holds $found files, not $count" >&2
    exit 1
  fi
else
  folder=$(mktemp -d)
  (cd "$folder" && seq -f "Long File Name %06g.Data" 1 "$count" | xargs touch)
fi
# The layer reads a folder changed in the last two seconds again on each use: let its change
# time fall 2.2 s behind, as in a folder not just written.
changed=$(stat -c %.9Z "$folder")
while awk -v changed="$changed" -v now="$(date +%s.%N)" 'BEGIN { exit !(now < changed + 2.2) }'; do
  sleep 0.1
done
# Through env the program is executed directly, not by a shell, so that it is the pane's
# process whose peak is read, whatever the login shell of the user who runs this.
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$folder" \
  -e TERM=xterm-256color env "$program"
drawn=""
# The program may take seconds to read a huge folder before it draws.
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  # A program that has ended takes its pane and the server with it: nothing more to wait for.
  screen=$(tmux -S "$socket" capture-pane -p 2>/dev/null) || break
  if grep -q "Orvane Software Tandril" <<<"$screen"; then
    drawn=yes
    break
  fi
  sleep 0.05
done
if [ -z "$drawn" ]; then
  echo "the main window was not drawn" >&2
  exit 1
fi
pid=$(tmux -S "$socket" display-message -p '#{pane_pid}')
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
tmux -S "$socket" send-keys M-x
case "$peak_kib" in
  '' | *[!0-9]* | 0)
    echo "no high-water mark read for process $pid: '$peak_kib'" >&2
    exit 1
    ;;
esac
measured=$(awk -v kib="$peak_kib" 'BEGIN { printf "%.1f", kib / 1024 }')
row "$measured"
