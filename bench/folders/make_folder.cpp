// Writes a folder of many empty files for the benchmarks of huge folders that bench/run runs
// over the same folders (the listing, the program's memory and its keys).
//   bench_make_folder FOLDER plain|shared COUNT
// FOLDER is created and must not be there yet. Exits 1 when a file cannot be created.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "folder_names.h"

int main(int argc, char** argv) {
    const std::string_view naming = argc == 4 ? argv[2] : "";
    const long long count = argc == 4 ? std::atoll(argv[3]) : 0;
    if ((naming != "plain" && naming != "shared") || count <= 0) {
        std::fprintf(stderr, "usage: %s FOLDER plain|shared COUNT\n", argv[0]);
        return 2;
    }
    if (::mkdir(argv[1], 0755) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const bench::Naming chosen =
        naming == "plain" ? bench::Naming::Plain : bench::Naming::SharedBasis;
    return bench::writeFiles(argv[1], chosen, count) ? 0 : 1;
}
