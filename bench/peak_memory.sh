#!/usr/bin/env bash
# The program's peak memory while it shows a folder of N files: it is started in tmux in that
# folder, and its high-water mark is read once the main window is drawn.
#   bench/peak_memory.sh PROGRAM [N]
set -euo pipefail
program=$(realpath "$1")
count=${2:-100000}
folder=$(mktemp -d)
socket="tandril-mem-$$"
cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$folder"; }
trap cleanup EXIT

(cd "$folder" && seq -f "Long File Name %06g.Data" 1 "$count" | xargs touch)
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$folder" \
  -e TERM=xterm-256color "$program"
for _ in $(seq 1 200); do
  if tmux -L "$socket" capture-pane -p | grep -q "Orvane Software Tandril"; then break; fi
  sleep 0.05
done
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
tmux -L "$socket" send-keys M-x
printf 'FIGURE\tpeak memory, %s files shown (MiB)\tnone\t%.1f\tat most 64 MiB\n' \
  "$count" "$(echo "$peak_kib / 1024" | bc -l)"
