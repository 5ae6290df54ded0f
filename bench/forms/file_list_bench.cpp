// Opening a folder of 100,000 files in the file list, against the DOS layer's own listing of
// that folder in the same run; and what a repaint of an unchanged screen sends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "figure.h"
#include "forms/file_list.h"
#include "forms/headless_backend.h"
#include "forms/toolkit.h"
#include "support/host_files.h"

namespace {

/// A temporary folder of `count` empty files, removed at the end.
class BigFolder {
  public:
    // Puts the files in BIG, one level below the root, so that a list has a parent folder to leave
    // for. Names run from F0000000.DAT, eight characters before the dot, so they stay valid 8.3
    // names up to ten million files.
    explicit BigFolder(int count) : folder_("forms-bench-") {
        std::filesystem::create_directory(root() / "BIG");
        char name[32];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "F%07d.DAT", i);
            const int fd = ::open((root() / "BIG" / name).c_str(), O_CREAT | O_WRONLY, 0644);
            // A file that cannot be created is skipped; the opening benchmark notices the
            // shortfall when it compares the list's count.
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    const std::filesystem::path& root() const { return folder_.path(); }

  private:
    test_support::TempFolder folder_;
};

// Both benchmarks find the list by the names given here, "Browser" and "File1".
forms::WindowDef browser() {
    forms::WindowDef def{.name = "Browser", .width = 40, .height = 20};
    def.controls = {{.kind = forms::ControlKind::FileList,
                     .name = "File1",
                     .top = 1,
                     .left = 1,
                     .height = 14,
                     .width = 20,
                     .backColor = 7,
                     .foreColor = 1}};
    return def;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_FileListOpenAgainstDosListing(benchmark::State& state) {
    // Declared before the DOS layer and the toolkit, so the folder is destroyed after both.
    const BigFolder folder(static_cast<int>(state.range(0)));
    dos::Dos dos({{'C', folder.root()}});
    forms::Toolkit toolkit(std::make_unique<forms::HeadlessBackend>(), dos);
    toolkit.define(browser());
    auto& list = toolkit.control<forms::FileList>("Browser", "File1");
    toolkit.window("Browser").show();
    double dosTime = 0;
    double listTime = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // New on each pass, so growing the vector counts as DOS time, while freeing it falls after
        // the last clock reading.
        std::vector<dos::DirEntry> entries;
        dos.searchDirectory("C:\\BIG", "*.*", dos::EntryKind::Files, entries);
        benchmark::DoNotOptimize(entries.data());
        const auto listed = std::chrono::steady_clock::now();
        list.setPath(list.path() == "C:\\" ? "C:\\BIG" : "C:\\");
        list.setPath("C:\\BIG");
        // Drawing is timed too: the figure covers opening the folder up to the repainted window.
        toolkit.repaint();
        const auto opened = std::chrono::steady_clock::now();
        dosTime += seconds(listed - start);
        listTime += seconds(opened - listed);
        if (list.listCount() != state.range(0)) {
            state.SkipWithError("the file list does not hold every file");
            break;
        }
    }
    state.counters["dos_ms"] = 1000 * dosTime / static_cast<double>(state.iterations());
    state.counters["list_ms"] = 1000 * listTime / static_cast<double>(state.iterations());
    // Both sums cover the same passes, so their quotient needs no division: 0.6 s over 0.5 s gives
    // 1.2.
    state.counters["ratio"] = listTime / dosTime;
    bench::printFigure(
        ("file list opens a folder of " + std::to_string(state.range(0)) + " files").c_str(),
        "the DOS layer's listing of it", listTime / dosTime, "at most 1.5");
}
// With a fixed iteration count the library has no need for trial calls, which would each print the
// figure's row.
BENCHMARK(BM_FileListOpenAgainstDosListing)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_RepaintOfAnUnchangedScreen(benchmark::State& state) {
    const BigFolder folder(200);
    dos::Dos dos({{'C', folder.root()}});
    auto backend = std::make_unique<forms::HeadlessBackend>();
    // Taken before the move below empties the pointer; the backend itself stays at the same
    // address.
    forms::HeadlessBackend& screen = *backend;
    forms::Toolkit toolkit(std::move(backend), dos);
    toolkit.define(browser());
    toolkit.control<forms::FileList>("Browser", "File1").setPath("C:\\BIG");
    toolkit.window("Browser").show();
    // This untimed present comes first, so the loop's presents follow a screen already sent.
    toolkit.present();
    const std::size_t first = screen.lastCellsSent();
    std::size_t sent = 0;
    for (auto _ : state) {
        toolkit.present();
        sent += screen.lastCellsSent();
    }
    state.counters["first_cells"] = static_cast<double>(first);
    // A total over all passes, not an average: one cell resent in each of 1,000 passes shows as
    // 1,000.
    state.counters["cells_sent"] = static_cast<double>(sent);
}
BENCHMARK(BM_RepaintOfAnUnchangedScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
