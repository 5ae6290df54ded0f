// Locating DOS paths: the drive, its current directory, `.` and `..` and DOS's name rules;
// the host folders then resolve the components (folders.cpp).
#include "dos/dos_impl.h"
#include "dos/path.h"

namespace dos {

// The letter is compared exactly, so it must be in the case the drives are stored in. The result
// points into `drives` and is good only while that list is unchanged; null means no such drive.
const Drive* Dos::Impl::findDrive(char letter) const {
    for (const Drive& d : drives) {
        if (d.letter == letter) {
            return &d;
        }
    }
    return nullptr;
}

std::string Dos::Impl::driveHost(const Drive& drive) const {
    std::string root = drive.hostRoot.string();
    // Stops at one character so that a root of "/" survives; "/srv/dos//" becomes "/srv/dos".
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root.empty() ? std::string("/") : root;
}

namespace {

HostFailure dosFailure(std::uint16_t code) {
    return HostFailure{HostFailure::Kind::DosError, code, code};
}

}  // namespace

std::optional<HostFailure> Dos::Impl::locate(std::string_view text, Purpose purpose, Located& out) {
    out = Located{};
    DosPath path;
    PathError parsed = parsePath(text, path);
    if (parsed == PathError::InvalidDrive) {
        return dosFailure(err::kInvalidDrive);
    }
    if (parsed == PathError::Malformed) {
        return dosFailure(err::kPathNotFound);
    }
    out.drive = path.drive.value_or(currentDrive);
    const Drive* drive = findDrive(out.drive);
    if (drive == nullptr) {
        return dosFailure(err::kInvalidDrive);
    }
    if (purpose != Purpose::Directory && (path.components.empty() || path.trailingSeparator)) {
        return dosFailure(path.components.empty() && !path.absolute && !path.drive
                              ? err::kFileNotFound
                              : err::kPathNotFound);
    }

    static const std::vector<std::string> kRoot;
    auto cwd = currentDirectories.find(out.drive);
    bool badIsLast = false;
    NameCheck check =
        absoluteComponents(path, cwd == currentDirectories.end() ? kRoot : cwd->second,
                           purpose == Purpose::Search, out.components, badIsLast);
    if (check != NameCheck::Valid) {
        // A last component DOS cannot hold names no file, and a search for it finds nothing;
        // one on the way is a path not found.
        if (!badIsLast || purpose == Purpose::Directory) {
            return dosFailure(err::kPathNotFound);
        }
        if (purpose != Purpose::Search) {
            return dosFailure(err::kFileNotFound);
        }
        out.findsNothing = true;
        out.components.push_back("");  // stands for the pattern that matches no name
    }
    bool namesLast = purpose != Purpose::Directory;
    if (namesLast && out.components.empty()) {
        return dosFailure(err::kPathNotFound);
    }
    const std::size_t onTheWay = out.components.size() - (namesLast ? 1 : 0);
    if (qualifiedText(out.drive, out.components).size() > kMaxQualifiedLength ||
        directoryTextLength(out.components, onTheWay) > kMaxDirectoryLength) {
        return dosFailure(err::kPathNotFound);
    }
    return folders.resolve(driveHost(*drive), purpose, out);
}

}  // namespace dos
