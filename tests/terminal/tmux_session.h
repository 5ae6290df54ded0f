// A program run in a detached tmux session on a private server, for terminal tests: keys and
// raw bytes typed into it, its screen read back as text and colours, its exit status and its
// process reached from the test. The server's socket is in a temporary folder of the
// session's own; the server is killed and the folder removed when the session object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "styled_capture.h"

namespace terminal_test {

/// How the session is started.
struct TmuxOptions {
    std::string term = "xterm-256color";  ///< TERM inside the pane
    int width = 80;
    int height = 25;
    /// Extra environment of the program (LC_ALL=C.UTF-8 is set unless given here).
    std::vector<std::pair<std::string, std::string>> environment;
    /// The program's working directory; empty for the test's own.
    std::string directory;
};

/// How the program in the pane ended.
struct PaneExit {
    int status = 0;  ///< the exit code, when it exited
    int signal = 0;  ///< the signal that ended it, 0 when it exited
};

class TmuxSession {
  public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kDefaultTimeout{10000};

    /// Starts `argv` (run directly, not through a shell) in a new 80x25 (or as given) session.
    /// Throws std::runtime_error when tmux cannot start it.
    explicit TmuxSession(const std::vector<std::string>& argv, TmuxOptions options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    /// Types keys by tmux's names ("Enter", "C-c", "F4", "M-x", "BTab", ...).
    void sendKeys(const std::vector<std::string>& keys);
    /// Types text literally.
    void sendText(const std::string& text);
    /// Writes bytes to the program's terminal input as they are (e.g. SGR mouse reports).
    void sendBytes(const std::string& bytes);

    /// The screen as `height` rows of text (trailing blanks kept).
    std::vector<std::string> screen();
    /// The screen's rows after the lines scrolled off its top (the pane's whole history).
    std::vector<std::string> screenWithHistory();
    /// The screen with each cell's colours.
    StyledScreen styledScreen();
    /// The screen as one text, rows joined by newlines (for failure messages).
    std::string screenText();

    /// Polls the screen until it contains `text`; false when the timeout passes first.
    bool waitForText(const std::string& text, Duration timeout = kDefaultTimeout);
    /// Polls the screen until `done` says so; false when the timeout passes first.
    bool waitForScreen(const std::function<bool(const std::vector<std::string>&)>& done,
                       Duration timeout = kDefaultTimeout);

    /// How the program ended, or nothing while it runs.
    std::optional<PaneExit> exitStatus();
    /// Polls until the program has ended; nothing when the timeout passes first.
    std::optional<PaneExit> waitForExit(Duration timeout = kDefaultTimeout);

    /// Resizes the window (and so the program's terminal).
    void resize(int width, int height);
    /// The pid of the program started in the pane.
    pid_t programPid();
    /// The first child process of the program (a program run from a shell command line).
    std::optional<pid_t> childPid();
    /// Sends a signal to the program (or, with `toChild`, to its first child).
    void signal(int signalNumber, bool toChild = false);
    /// A tmux format evaluated for the pane ("#{alternate_on}", "#{mouse_sgr_flag}", ...).
    std::string format(const std::string& text);

  private:
    /// A fresh folder under the temporary directory, removed with what is in it when it goes.
    class SocketFolder {
      public:
        SocketFolder();
        ~SocketFolder();
        SocketFolder(const SocketFolder&) = delete;
        SocketFolder& operator=(const SocketFolder&) = delete;
        const std::string& path() const { return path_; }

      private:
        std::string path_;
    };

    std::string tmux(std::vector<std::string> args, bool check = true);
    /// Kills the session's server, once, when it was started.
    void stopServer() noexcept;

    SocketFolder folder_;
    std::string socket_;
    TmuxOptions options_;
    bool started_ = false;
};

/// Whether tmux can be run on this machine (terminal tests skip themselves when not).
bool tmuxAvailable();

}  // namespace terminal_test
