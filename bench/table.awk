# The table of figures that bench/run prints, from the benchmarks' lines
# "FIGURE<tab>figure<tab>baseline<tab>ratio<tab>target", in 80 columns: each row's figure on
# a line of its own, then, indented, its ratio, its target and the baseline it was measured
# against; a text too long for the line goes on at the next, indented further. The ratio of a
# figure that could not be measured reads FAILED.
#   awk -F'\t' -f bench/table.awk LINES...
function wrap(text, first, rest,    line, words, n, i, indent) {
    n = split(text, words, " ")
    line = first
    indent = first
    for (i = 1; i <= n; i++) {
        if (line != indent && length(line) + 1 + length(words[i]) > 80) {
            print line
            line = rest
            indent = rest
        }
        line = line (line == indent ? "" : " ") words[i]
    }
    print line
}
$1 == "FIGURE" {
    if (rows++ == 0) {
        print "figure"
        print "    ratio, target; baseline (measured in the same run)"
        line = ""
        for (i = 0; i < 80; i++) line = line "-"
        print line
    }
    wrap($2, "", "  ")
    wrap($4 ", target " $5 "; baseline " $3, "    ", "        ")
}
