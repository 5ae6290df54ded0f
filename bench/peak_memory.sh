#!/usr/bin/env bash
# The program's peak memory while it shows a folder of N files: it is started in tmux in that
# folder, and its high-water mark is read once the main window is drawn. A measurement that
# fails (no window drawn, no high-water mark read) prints the row as FAILED and exits 1.
#   bench/peak_memory.sh PROGRAM [N]
set -euo pipefail
count=${2:-100000}
figure="peak memory, $count files shown (MiB)"
row() { printf 'FIGURE\t%s\tnone\t%s\tat most 64 MiB\n' "$figure" "$1"; }
folder=$(mktemp -d)
socket="tandril-mem-$$"
measured=""
finish() {
  local status=$?
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$folder"
  if [ -z "$measured" ]; then
    row FAILED
    [ "$status" -ne 0 ] || status=1
  fi
  exit "$status"
}
trap finish EXIT

program=$(realpath "$1")
(cd "$folder" && seq -f "Long File Name %06g.Data" 1 "$count" | xargs touch)
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$folder" \
  -e TERM=xterm-256color "$program"
drawn=""
for _ in $(seq 1 600); do
  # A program that has ended takes its pane and the server with it: nothing more to wait for.
  screen=$(tmux -L "$socket" capture-pane -p 2>/dev/null) || break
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
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
tmux -L "$socket" send-keys M-x
case "$peak_kib" in
  '' | *[!0-9]* | 0)
    echo "no high-water mark read for process $pid: '$peak_kib'" >&2
    exit 1
    ;;
esac
measured=$(awk -v kib="$peak_kib" 'BEGIN { printf "%.1f", kib / 1024 }')
row "$measured"
