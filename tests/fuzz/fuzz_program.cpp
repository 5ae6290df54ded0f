// The whole program, headless, on C: and D: (temporary folders with a few files and folders),
// under an event stream decoded from the input: keys with Alt, Ctrl and Shift, function
// keys, typed characters, mouse presses, clicks, double-clicks and wheel turns at cells of
// the screen, and resizes to 80 x 25 and more. A script ends with keys that leave every
// window, so most runs end by themselves. The drives also hold what they never show: a link
// that leads nowhere, a FIFO, and links to folders, one of them back up the tree.
//
// What must hold: the run ends through EndProgram (0) or the default report (255), or waits
// for input when the script has run dry; nothing else leaves the run. The program may copy,
// move and delete on its drives, but every file there still holds the bytes of one of the
// files it started with (a copy is whole, nothing is cut short or mixed), and nothing beside
// the drives changes. An input may begin by making some DOS requests fail (an error code, a
// critical error, a short write), so that the program's error paths run too.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dos/dos.h"
#include "forms/headless_backend.h"
#include "frame/program.h"
#include "fuzz_support.h"
#include "program_windows.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;
using forms::KeyEvent;
using forms::MouseEvent;
using fuzz::require;
using Key = KeyEvent::Key;

// Enough for a journey through a few windows; more only makes an input slow.
constexpr int kMaxEvents = 200;

// The files the drives start with: host path below the temporary folder, and contents
// (each file's own, so that a copy can be told from its source's neighbours).
struct StartFile {
    std::string_view path;
    std::string_view bytes;
    bool readOnly = false;
};

constexpr StartFile kStartFiles[] = {
    {"c/README.TXT", "readme: the first file on C\r\n"},
    {"c/Long Name File.txt", "a long host name that shows as an alias\r\n"},
    {"c/.profile", "hidden by its leading period\r\n"},
    {"c/LOCKED.DAT", "read-only data", true},
    {"c/DOCS/A.TXT", "A"},
    {"c/DOCS/b.txt", "bb in lower case"},
    {"c/DOCS/OLD/NOTES.TXT", "notes in a folder two levels down"},
    {"c/My Folder/report 2024.doc", "a report in a folder with a space"},
    {"c/EMPTY.TXT", ""},
    {"c/DOCS/ESCAPE.TXT", "a file named as the link on C's root"},
    // Host names that only aliases can show: a case collision, non-ASCII bytes, a long name.
    {"c/readme.txt", "the second readme, its name equal ignoring case\r\n"},
    {"c/caf\xc3\xa9 menu.txt", "non-ASCII bytes in the host name"},
    {"c/DOCS/a very long host name of a file that goes on and on for more than "
     "a hundred bytes before it ends.text",
     "a long host name"},
    {"d/README.TXT", "a readme on D with other bytes than those on C"},
    {"d/X.BIN", std::string_view("\x00\x01\x02\xff binary", 11)},
    {"d/TOOLS/RUN.BAT", "@echo off\r\n"},
};
constexpr std::string_view kStartFolders[] = {"c/DOCS/OLD", "c/My Folder", "c/EMPTYDIR", "d/TOOLS",
                                              "d/EMPTY"};

// The folders of one fuzzing process: C:, D: and a folder beside them that the program can
// never reach, made once; the drives are filled afresh before each input.
class Drives {
  public:
    Drives() {
        fs::create_directory(root_ / "beside");
        std::ofstream(root_ / "beside" / "keep.txt", std::ios::binary) << "kept";
        report_ = std::tmpfile();
        require(report_ != nullptr, "no file for the report");
    }
    ~Drives() { std::fclose(report_); }
    Drives(const Drives&) = delete;
    Drives& operator=(const Drives&) = delete;

    fs::path c() const { return root_ / "c"; }
    fs::path d() const { return root_ / "d"; }
    std::FILE* report() const { return report_; }

    /// What the default report wrote in the last run.
    std::string reportText() const {
        std::fflush(report_);
        std::rewind(report_);
        std::string text;
        char buffer[512];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, report_)) {
            text.append(buffer, n);
        }
        return text;
    }

    /// Shows each different report once on standard error: an error that ends the program
    /// is allowed, but worth a look.
    void noteReport() {
        std::string text;
        for (const char c : reportText()) {
            if (c == '\n' || c == '\r') {
                if (!text.empty() && text.back() != ' ') {
                    text += ' ';
                }
            } else {
                text += c;
            }
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        if (reports_.insert(text).second) {
            std::fprintf(stderr, "report: %s\n", text.c_str());
        }
    }

    /// Both drives as they start; the report file emptied.
    void fill() {
        test_support::removeTree(c());
        test_support::removeTree(d());
        for (std::string_view folder : kStartFolders) {
            fs::create_directories(root_ / folder);
        }
        for (const StartFile& file : kStartFiles) {
            const fs::path host = root_ / file.path;
            std::ofstream(host, std::ios::binary) << file.bytes;
            if (file.readOnly) {
                ::chmod(host.c_str(), 0444);
            }
        }
        // Entries of the kinds the drives never show: a link that leads nowhere (to the
        // folder beside the drives, so that a file made through it would be seen there) with
        // the name of a file that can be copied next to it, and a FIFO, which would hold up
        // any read. A link to a folder, and one back up the tree, show as folders.
        fs::create_symlink("../beside/made-through-a-link.txt", c() / "ESCAPE.TXT");
        require(::mkfifo((c() / "PIPE.TXT").c_str(), 0644) == 0, "no FIFO on the drive");
        fs::create_directory_symlink("DOCS", c() / "LINKDIR");
        fs::create_directory_symlink("..", c() / "DOCS" / "UP");
        std::fflush(report_);
        require(::ftruncate(fileno(report_), 0) == 0, "the report file cannot be emptied");
        std::rewind(report_);
    }

    /// Every file on the drives holds the bytes of a file they started with (or, when DOS
    /// requests were made to fail, the first of them: a copy that met a critical error keeps
    /// what it wrote); nothing beside the drives changed.
    void check(bool requestsFailed) const {
        std::set<std::string_view> starting;
        for (const StartFile& file : kStartFiles) {
            starting.insert(file.bytes);
        }
        for (const fs::path& drive : {c(), d()}) {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(drive, error);
                 it != fs::recursive_directory_iterator(); it.increment(error)) {
                std::error_code kindError;
                if (!it->is_regular_file(kindError)) {
                    continue;
                }
                std::ifstream in(it->path(), std::ios::binary);
                const std::string bytes(std::istreambuf_iterator<char>(in), {});
                const bool whole = starting.count(bytes) == 1;
                const bool partial = std::any_of(
                    starting.begin(), starting.end(),
                    [&](std::string_view start) { return start.substr(0, bytes.size()) == bytes; });
                require(whole || (requestsFailed && partial),
                        "a file on the drives holds bytes no file started with",
                        it->path().lexically_relative(root_).string() + ": " + bytes);
            }
        }
        std::error_code error;
        require(fs::file_size(root_ / "beside" / "keep.txt", error) == 4 && !error,
                "a file beside the drives changed");
        for (const auto& entry : fs::directory_iterator(root_)) {
            const auto name = entry.path().filename();
            require(name == "c" || name == "d" || name == "beside",
                    "an entry appeared beside the drives", name.string());
        }
        require(
            std::distance(fs::directory_iterator(root_ / "beside"), fs::directory_iterator{}) == 1,
            "an entry appeared in the folder beside the drives");
    }

  private:
    test_support::TempFolder folder_{"tandril-fuzz-run-"};
    const fs::path root_ = folder_.path();
    std::FILE* report_ = nullptr;
    std::set<std::string> reports_;
};

// The keys a user presses that are not typed characters.
constexpr Key kKeys[] = {
    Key::Enter, Key::Esc,  Key::Tab,  Key::BackTab, Key::Backspace, Key::Delete,   Key::Insert,
    Key::Up,    Key::Down, Key::Left, Key::Right,   Key::PageUp,    Key::PageDown, Key::Home,
    Key::End,   Key::F1,   Key::F2,   Key::F3,      Key::F4,        Key::F5,       Key::F6,
    Key::F7,    Key::F8,   Key::F9,   Key::F10,     Key::F11,       Key::F12};
// Access keys of the program's windows and a few others.
constexpr std::string_view kAltLetters = "xfdecmhaoynXFDECM0123456789";

// Decodes the input into the script, tracking the screen size for the mouse's cells.
class EventStream {
  public:
    explicit EventStream(forms::HeadlessBackend& backend)
        : backend_(backend), script_(backend.script()) {}

    void decode(fuzz::InputReader& in) {
        for (int events = 0; events < kMaxEvents && !in.done(); ++events) {
            nextEvent(in);
        }
        // Leave whatever window is open: a message box (Esc, or Enter for its default
        // button), the Copy/Move, Help or About window, then the main window.
        for (int i = 0; i < 4; ++i) {
            script_.key(Key::Esc);
            script_.key(Key::Enter);
            script_.alt('e');
            script_.alt('x');
        }
    }

  private:
    void nextEvent(fuzz::InputReader& in) {
        const std::uint8_t op = in.byte();
        switch (op % 14) {
            case 0:
            case 1: {
                KeyEvent key{.code = kKeys[in.below(std::size(kKeys))]};
                const std::uint8_t modifiers = in.byte();
                key.shift = (modifiers & 0x31) == 0x01 || key.code == Key::BackTab;
                key.alt = (modifiers & 0x32) == 0x02;
                key.ctrl = (modifiers & 0x34) == 0x04;
                script_.event(key);
                break;
            }
            case 2:
            case 3:
                // A typed character, any code page byte a terminal can give.
                script_.event(KeyEvent{.code = Key::Char,
                                       .ch = static_cast<std::uint8_t>(0x20 + in.below(0xE0))});
                break;
            case 4:
                script_.alt(kAltLetters[in.below(static_cast<unsigned>(kAltLetters.size()))]);
                break;
            case 5:
                if ((op & 0x80) != 0) {
                    script_.ctrl(Key::F4);
                } else {
                    script_.event(KeyEvent{.code = Key::Char,
                                           .ch = static_cast<std::uint8_t>('a' + in.below(26)),
                                           .ctrl = true});
                }
                break;
            case 6:
            case 7: {
                const auto [x, y] = cell(in);
                script_.click(x, y);
                break;
            }
            case 8: {
                const auto [x, y] = cell(in);
                script_.doubleClick(x, y);
                break;
            }
            case 9: {
                const auto [x, y] = cell(in);
                const bool release = (op & 0x80) != 0;
                script_.event(MouseEvent{
                    .action = release ? MouseEvent::Action::Release : MouseEvent::Action::Press,
                    .x = x,
                    .y = y,
                    .button = static_cast<int>(1 + in.below(3))});
                break;
            }
            case 10: {
                const auto [x, y] = cell(in);
                script_.wheel(x, y, (op & 0x80) != 0);
                break;
            }
            case 11:
                if ((op & 0x80) != 0) {
                    width_ = 80;
                    height_ = 25;
                } else {
                    width_ = 80 + static_cast<int>(in.below(41));
                    height_ = 25 + static_cast<int>(in.below(16));
                }
                script_.resize(width_, height_);
                // Resizing redraws: by the time the program waits for the next event, the
                // screen it last presented has the new size.
                script_.check([backend = &backend_, width = width_, height = height_] {
                    require(
                        backend->screen().width() == width && backend->screen().height() == height,
                        "the screen was not redrawn at its new size",
                        std::to_string(width) + "x" + std::to_string(height) + " shown as " +
                            std::to_string(backend->screen().width()) + "x" +
                            std::to_string(backend->screen().height()));
                });
                break;
            case 12:
                script_.key(Key::Enter);
                break;
            case 13:
                script_.key(Key::Tab);
                break;
        }
    }

    std::pair<int, int> cell(fuzz::InputReader& in) {
        const int x = static_cast<int>(in.byte()) % width_;
        const int y = static_cast<int>(in.byte()) % height_;
        return {x, y};
    }

    forms::HeadlessBackend& backend_;
    forms::Script& script_;
    int width_ = 80;
    int height_ = 25;
};

// DOS requests that an input may make fail, and how.
constexpr dos::Function kFaultFunctions[] = {
    dos::Function::ChangeDirectory, dos::Function::Create,        dos::Function::Open,
    dos::Function::Close,           dos::Function::Read,          dos::Function::Write,
    dos::Function::Delete,          dos::Function::GetAttributes, dos::Function::CurrentDirectory,
    dos::Function::FindFirst,       dos::Function::FindNext,      dos::Function::FileTime,
    dos::Function::Qualify};
constexpr std::uint16_t kFaultCodes[] = {2, 3, 4, 5, 6, 8, 12, 15, 18};
constexpr std::uint16_t kCriticalCodes[] = {0, 2, 10, 11, 12, 13};
// An input that starts with this byte first names up to three failing requests.
constexpr std::uint8_t kFaultsMark = 0xFA;

// Reads the failing requests from the input and injects them.
void injectFaults(fuzz::InputReader& in, dos::Dos& dos) {
    const unsigned count = 1 + in.below(3);
    for (unsigned i = 0; i < count; ++i) {
        dos::Fault fault;
        fault.function = kFaultFunctions[in.below(std::size(kFaultFunctions))];
        fault.nth = 1 + in.below(8);
        const std::uint8_t how = in.byte();
        fault.repeat = (how & 0x80) != 0;
        switch (how % 3) {
            case 0:
                fault.kind = dos::Fault::Kind::DosError;
                fault.code = kFaultCodes[in.below(std::size(kFaultCodes))];
                break;
            case 1:
                fault.kind = dos::Fault::Kind::Critical;
                fault.code = kCriticalCodes[in.below(std::size(kCriticalCodes))];
                break;
            default:
                fault.function = dos::Function::Write;
                fault.kind = dos::Fault::Kind::ShortWrite;
                fault.bytesStored = static_cast<std::uint16_t>(in.below(8));
                break;
        }
        dos.injectFault(fault);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Drives drives;
    drives.fill();
    bool requestsFailed = false;
    {
        dos::Dos dos(std::vector<dos::Drive>{{'C', drives.c()}, {'D', drives.d()}}, 'C');
        auto backend = std::make_unique<forms::HeadlessBackend>(80, 25);
        const forms::HeadlessBackend* screen = backend.get();
        fuzz::InputReader in(data, size);
        if (size > 0 && data[0] == kFaultsMark) {
            in.byte();
            injectFaults(in, dos);
            requestsFailed = true;
        }
        EventStream(*backend).decode(in);
        frame::Program program(dos, std::move(backend),
                               frame::ReportConsole{drives.report(), false, -1});
        tandril::DefineWindows(program);
        try {
            const int code = program.run(tandril::StartWindow());
            require(code == 0 || code == 255, "the run ended with another exit code",
                    std::to_string(code));
            require(screen->shutDown(), "the run ended without giving the terminal back",
                    std::to_string(code));
            if (code == 255) {
                drives.noteReport();
            }
        } catch (const forms::ScriptExhausted&) {
            // The program waits for input that the script does not give: a fine end.
        } catch (const std::exception& error) {
            require(false, "an exception left the run", error.what());
        }
    }
    drives.check(requestsFailed);
    return 0;
}
