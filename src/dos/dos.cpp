// dos::Dos: drives, current directories, qualified names, the request frame's fault plan and
// critical-error protocol, version, Ctrl-Break checking and the platform queries. The file,
// copy and search requests are in files.cpp, copy_requests.cpp and search.cpp.
#include "dos/dos.h"

#include <algorithm>

#include "dos/dos_impl.h"
#include "dos/path.h"

namespace dos {

// Delegation runs first, so drive C at "/" with an empty current directory already exists before
// the walk starts. The early return below therefore leaves a usable object whose drive stands at
// its root.
Dos::Dos() : Dos(std::vector<Drive>{Drive{'C', "/"}}, 'C') {
    // The working directory in DOS form: each host component by its DOS name. Where the
    // directory has no DOS form (deeper than DOS's current directory holds, or gone), the
    // drive starts at its deepest ancestor that has one.
    std::vector<std::string> components;
    try {
        const std::string cwd = host::workingDirectory();
        if (cwd.empty() || cwd.front() != '/') {
            return;
        }
        // `host` is the real path of the folder reached so far and `at` the index where the next
        // component begins. For "/usr/lib", `at` goes 1, 5, 9: "usr" is cut at index 4, "lib" runs
        // to the end, and 9 ends the loop.
        std::string host = "/";
        std::size_t at = 1;
        while (at < cwd.size()) {
            std::size_t end = cwd.find('/', at);
            if (end == std::string::npos) {
                end = cwd.size();
            }
            std::string name = cwd.substr(at, end - at);
            at = end + 1;
            // A doubled slash yields an empty name, which is no component.
            if (name.empty()) {
                continue;
            }
            host::FileInfo info;
            std::shared_ptr<const FolderTable> table;
            // The DOS name of a component comes from the table of its parent folder, so the parent
            // is examined before the name is looked up. Any failure stops the walk and keeps the
            // ancestors already collected.
            if (host::statPath(host, info) != 0 || impl_->folders.table(host, info, table)) {
                break;
            }
            auto entry = table->findHostName(name);
            if (!entry || table->dosNames[*entry].empty()) {
                break;
            }
            components.push_back(upperName(table->dosNames[*entry]));
            // The length is measured with the new component included, and the component is taken
            // off again if it does not fit, so the list never ends up over the limit.
            if (directoryTextLength(components, components.size()) > kMaxDirectoryLength) {
                components.pop_back();
                break;
            }
            // The path grows by the host name, not the DOS name, because the next host lookup
            // needs the real one.
            host = joinHost(host, name);
        }
    } catch (...) {
        // A list cut short by an exception is dropped whole, so the drive starts at its root.
        components.clear();
    }
    impl_->currentDirectories['C'] = std::move(components);
}

Dos::Dos(std::vector<Drive> drives, char currentDrive) : impl_(std::make_unique<Impl>()) {
    // A host file-size limit is a full disk to DOS: the write that meets it stores less.
    host::ignoreFileSizeSignal();
    // Letters are folded to upper case first, so 'c' and 'C' are the same drive and the first one
    // given wins. Entries outside A to Z are skipped without an error.
    for (Drive& d : drives) {
        d.letter = upperAscii(d.letter);
        if (d.letter < 'A' || d.letter > 'Z' || impl_->findDrive(d.letter)) {
            continue;
        }
        impl_->drives.push_back(std::move(d));
    }
    currentDrive = upperAscii(currentDrive);
    impl_->currentDrive = currentDrive;
    // The fallback is the first drive in list order, not the lowest letter. With no drives at all,
    // the requested letter stays although no drive answers to it.
    if (!impl_->findDrive(currentDrive) && !impl_->drives.empty()) {
        impl_->currentDrive = impl_->drives.front().letter;
    }
    for (const Drive& d : impl_->drives) {
        impl_->currentDirectories[d.letter] = {};
    }
}

Dos::~Dos() = default;

// --- The request frame: the fault plan and the critical-error protocol ----------------

std::optional<Fault> Dos::Impl::faultDue(std::optional<Function> function) {
    if (!function) {
        return std::nullopt;
    }
    std::optional<Fault> fault = faults.next(*function);
    // A Meanwhile fault is not a failure: its callback runs here and the caller is told that no
    // fault is due, so the request goes on over whatever the callback changed.
    if (!fault || fault->kind != Fault::Kind::Meanwhile) {
        return fault;
    }
    if (fault->before) {
        fault->before();
    }
    return std::nullopt;
}

Outcome Dos::Impl::faultOutcome(const Fault& fault, Function function) {
    if (fault.kind == Fault::Kind::DosError) {
        return Outcome::fail(fault.code);
    }
    if (fault.kind == Fault::Kind::HostError) {
        return Outcome::from(mapHostError(fault.code, hostOpOf(function), true));
    }
    // A critical fault pairs an ok status with a HostFailure. An extended code of 0 means none was
    // given, and it is then derived: code 2 becomes 21.
    HostFailure failure{
        HostFailure::Kind::Critical, fault.code,
        fault.extended != 0 ? fault.extended : static_cast<std::uint16_t>(19 + fault.code)};
    return Outcome{Status::ok(), failure};
}

void Dos::Impl::recordFailure(const Status& status) {
    // Success leaves `lastError` alone, so extendedError still reports the last failure after
    // later requests succeed.
    if (status.carry) {
        lastError = describeError(status.ax);
    }
}

Status Dos::Impl::raiseCritical(const HostFailure& failure, bool& retry) {
    retry = false;
    // Recorded before the handler is called, so a handler that asks for the extended error sees
    // this one. It stays recorded even if the handler answers Ignore.
    lastError = describeError(failure.extended);
    CriticalHandler* handler = criticalVector;
    if (handler == nullptr) {
        return Status::fail(failure.extended);
    }
    switch (handler->onCriticalError(static_cast<std::uint8_t>(failure.code))) {
        case CriticalAction::Ignore:
            return Status::ok(0);
        case CriticalAction::Retry:
            retry = true;
            return Status::fail(failure.extended);
        case CriticalAction::Abort:
        case CriticalAction::Fail:
        // An unknown answer counts as Fail; only Retry sets `retry`.
        default:
            return Status::fail(failure.extended);
    }
}

// --- Drives and directories -----------------------------------------------------------

Status Dos::selectDrive(std::uint8_t drive) {
    char letter = static_cast<char>('A' + drive);
    // Numbers count from 0 for A. An unknown drive is no error: the current drive simply stays,
    // and the result is the same either way. With drives A and C it is 3, the position of the
    // highest letter, not the number of drives.
    if (drive < 26 && impl_->findDrive(letter)) {
        impl_->currentDrive = letter;
    }
    char last = 'A';
    for (const Drive& d : impl_->drives) {
        last = std::max(last, d.letter);
    }
    return Status::ok(static_cast<std::uint16_t>(impl_->drives.empty() ? 0 : last - 'A' + 1));
}

std::uint8_t Dos::currentDrive() const {
    return static_cast<std::uint8_t>(impl_->currentDrive - 'A');
}

Status Dos::changeDirectory(std::string_view path) {
    return impl_->request(Function::ChangeDirectory, [&](const std::optional<Fault>&) {
        // A drive alone ("C:") or nothing names no directory to change to.
        DosPath parsed;
        // Parse errors pass through here and are left to locate. "C:\" is absolute and so gets
        // past this test.
        if (parsePath(path, parsed) == PathError::None && parsed.components.empty() &&
            !parsed.absolute) {
            return Outcome::fail(err::kPathNotFound);
        }
        Located located;
        if (auto failure = impl_->locate(path, Purpose::Directory, located)) {
            return Outcome::from(*failure);
        }
        // Stored only after the directory was found, and under the path's own drive: changing to a
        // directory on D leaves the current drive as it is.
        impl_->currentDirectories[located.drive] = located.components;
        return Outcome::ok();
    });
}

Status Dos::currentDirectory(std::uint8_t drive, std::string& path) const {
    return impl_->request(Function::CurrentDirectory, [&](const std::optional<Fault>&) {
        // Here 0 means the current drive and 1 means A, so 3 is C, unlike selectDrive, where 2 is
        // C.
        char letter = drive == 0 ? impl_->currentDrive : static_cast<char>('A' + drive - 1);
        if (drive > 26 || !impl_->findDrive(letter)) {
            return Outcome::fail(err::kInvalidDrive);
        }
        const auto& components = impl_->currentDirectories[letter];
        // The text has neither drive letter nor leading backslash, so a root gives an empty
        // string. It is built aside, and `path` is left untouched on failure.
        std::string text;
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (i > 0) {
                text += '\\';
            }
            text += components[i];
        }
        path = std::move(text);
        return Outcome::ok();
    });
}

Status Dos::qualify(std::string_view name, std::string& qualified) const {
    return impl_->request(Function::Qualify, [&](const std::optional<Fault>&) {
        DosPath path;
        PathError parsed = parsePath(name, path);
        if (parsed == PathError::InvalidDrive) {
            return Outcome::fail(err::kInvalidDrive);
        }
        if (parsed == PathError::Malformed) {
            return Outcome::fail(err::kPathNotFound);
        }
        // Only a name with nothing in it is refused. "C:" alone passes, unlike in changeDirectory,
        // and stands for that drive's current directory.
        if (path.components.empty() && !path.absolute && !path.drive) {
            return Outcome::fail(err::kPathNotFound);
        }
        char drive = path.drive.value_or(impl_->currentDrive);
        if (!impl_->findDrive(drive)) {
            return Outcome::fail(err::kInvalidDrive);
        }
        std::vector<std::string> components;
        bool badIsLast = false;
        NameCheck check =
            absoluteComponents(path, impl_->currentDirectories[drive], true, components, badIsLast);
        // An overlong component is tolerated only in last place, where it is appended in upper
        // case below. Anywhere earlier it would have to be a directory, and the path fails.
        if (check == NameCheck::Invalid || (check == NameCheck::TooLong && !badIsLast)) {
            return Outcome::fail(err::kPathNotFound);
        }
        if (check == NameCheck::TooLong) {
            components.push_back(upperName(path.components.back()));
        }
        std::string text = qualifiedText(drive, components);
        // The limit applies to the finished text, drive included, and `qualified` is written only
        // once it holds.
        if (text.size() > kMaxQualifiedLength) {
            return Outcome::fail(err::kPathNotFound);
        }
        qualified = std::move(text);
        return Outcome::ok();
    });
}

std::vector<char> Dos::driveLetters() const {
    std::vector<char> letters;
    for (const Drive& d : impl_->drives) {
        letters.push_back(d.letter);
    }
    return letters;
}

bool Dos::driveReady(char letter) const {
    letter = upperAscii(letter);
    const Drive* drive = impl_->findDrive(letter);
    // An unknown letter gives false before the pointer is used. No request is involved, so the
    // last error does not change.
    return drive != nullptr && host::folderReadable(impl_->driveHost(*drive));
}

// --- Critical errors, version, Ctrl-Break, platform queries, faults -------------------

CriticalHandler* Dos::criticalVector() const { return impl_->criticalVector; }

// The pointer is kept as given, so the handler must outlive its use here. Null removes it, and
// critical errors then fail at once.
void Dos::setCriticalVector(CriticalHandler* handler) { impl_->criticalVector = handler; }

ExtendedError Dos::extendedError() const { return impl_->lastError; }

Version Dos::version() const { return impl_->version; }

void Dos::setVersion(Version version) { impl_->version = version; }

bool Dos::breakChecking() const { return impl_->breakChecking.on(); }

void Dos::setBreakChecking(bool on) { impl_->breakChecking.set(on); }

// The observer must likewise stay alive while it is set; null means none, which copyInKernel and
// stopRequested check for.
void Dos::setTransferObserver(TransferObserver* observer) { impl_->transferObserver = observer; }

TransferObserver* Dos::transferObserver() const { return impl_->transferObserver; }

std::int32_t Dos::freeStringMemory() const { return impl_->freeStringMemory; }

void Dos::setFreeStringMemory(std::int32_t bytes) { impl_->freeStringMemory = bytes; }

void Dos::injectFault(const Fault& fault) { impl_->faults.add(fault); }

void Dos::injectHostFault(HostFault fault) { impl_->host.faults.add(std::move(fault)); }

// An empty value lifts the limit. Any limit, even 0, makes kernelMayCopy answer no, so
// copyInKernel then moves nothing.
void Dos::limitRoom(std::optional<std::uint64_t> bytes) { impl_->host.room = bytes; }

// Both fault plans are emptied, but a limit set by limitRoom stays until it is lifted there.
void Dos::clearFaults() {
    impl_->faults.clear();
    impl_->host.faults.clear();
}

}  // namespace dos
