#include "dos/names.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "dos/code_page.h"
#include "dos/path.h"

namespace dos {

namespace {

// The longest host name that can read as an 8.3 name: twelve characters of up to three
// UTF-8 bytes each.
constexpr std::size_t kLongestOwnName = 36;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::string> ownShortName(std::string_view hostName) {
    // "X." is the same DOS name as "X": only the host name without the period keeps it.
    if (hostName.empty() || hostName.back() == '.' || hostName.size() > kLongestOwnName) {
        return std::nullopt;
    }
    if (isAscii(hostName)) {
        if (checkName(hostName, false) != NameCheck::Valid) {
            return std::nullopt;
        }
        return std::string(hostName);
    }
    OemName oem = hostToOem(hostName);
    if (oem.lossy || checkName(oem.bytes, false) != NameCheck::Valid) {
        return std::nullopt;
    }
    return std::move(oem.bytes);
}

bool isOwnShortName(std::string_view hostName) { return ownShortName(hostName).has_value(); }

AliasBasis aliasBasis(std::string_view fullHostName) {
    std::string converted;
    std::string_view hostName = fullHostName;
    if (!isAscii(fullHostName)) {
        converted = hostToOem(fullHostName).bytes;
        hostName = converted;
    }
    std::size_t first = hostName.find_first_not_of('.');
    if (first == std::string_view::npos) {
        first = hostName.size();
    }
    std::string_view rest = hostName.substr(first);
    std::size_t lastPeriod = rest.rfind('.');
    std::string_view namePart = rest.substr(0, lastPeriod);
    std::string_view extPart =
        lastPeriod == std::string_view::npos ? std::string_view{} : rest.substr(lastPeriod + 1);

    auto convert = [](std::string_view part, std::size_t limit) {
        std::string out;
        for (char ch : part) {
            if (out.size() == limit) {
                break;
            }
            if (ch == ' ' || ch == '.') {
                continue;
            }
            const char upper = upperName(ch);
            out += isNameChar(static_cast<unsigned char>(upper)) ? upper : '_';
        }
        return out;
    };
    AliasBasis basis{convert(namePart, 8), convert(extPart, 3)};
    // A name of nothing but blanks and periods still needs a basis to carry its tail.
    if (basis.base.empty()) {
        basis.base.push_back('_');
    }
    return basis;
}

std::string formatAlias(const AliasBasis& basis, std::uint32_t tail) {
    std::string digits = std::to_string(tail);
    if (digits.size() > 6) {
        return {};
    }
    std::size_t room = 7 - digits.size();
    std::size_t keep = std::min<std::size_t>({basis.base.size(), room, 6});
    std::string alias;
    alias.reserve(12);
    alias.append(basis.base, 0, keep);
    alias.push_back('~');
    alias.append(digits);
    if (!basis.ext.empty()) {
        alias.push_back('.');
        alias.append(basis.ext);
    }
    return alias;
}

void ReservedAliases::add(std::string hostName, std::string alias) {
    if (ownShortName(hostName) == alias) {
        return;
    }
    std::string key = upperName(alias);
    byUpperAlias_.insert_or_assign(std::move(key), hostName);
    byHost_.insert_or_assign(std::move(hostName), std::move(alias));
}

std::optional<std::string> ReservedAliases::claim(std::string_view hostName) {
    auto found = byHost_.find(std::string(hostName));
    if (found == byHost_.end()) {
        return std::nullopt;
    }
    std::string alias = std::move(found->second);
    byHost_.erase(found);
    byUpperAlias_.erase(upperName(alias));
    return alias;
}

bool ReservedAliases::holds(std::string_view name) const {
    return !byUpperAlias_.empty() && byUpperAlias_.count(upperName(name)) != 0;
}

void AliasTails::clear() {
    cursors_.clear();
    lastKey_.clear();
    last_ = nullptr;
}

std::uint64_t AliasTails::endOf(int shape) {
    // Tails of one to six digits end at 10, 100 ... 1,000,000; the names past them at 36^7.
    if (shape == kShapes) {
        return 78'364'164'096ULL;
    }
    std::uint64_t end = 1;
    for (int digit = 0; digit < shape; ++digit) {
        end *= 10;
    }
    return end;
}

std::string AliasTails::aliasOf(const AliasBasis& basis, int shape, std::uint64_t tail) {
    if (shape < kShapes) {
        return formatAlias(basis, static_cast<std::uint32_t>(tail));
    }
    constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string alias = "~0000000";
    for (std::size_t at = 7; at > 0 && tail != 0; --at, tail /= 36) {
        alias[at] = kDigits[tail % 36];
    }
    if (!basis.ext.empty()) {
        alias.push_back('.');
        alias.append(basis.ext);
    }
    return alias;
}

std::uint64_t& AliasTails::cursor(const AliasBasis& basis, int shape) {
    // The shape's text: what its aliases keep of the basis, the extension and the shape.
    const std::size_t keep =
        shape < kShapes ? std::min<std::size_t>({basis.base.size(), 6, std::size_t(7 - shape)}) : 0;
    std::string key;
    key.reserve(keep + basis.ext.size() + 2);
    key.append(basis.base, 0, keep);
    key.push_back('.');
    key.append(basis.ext);
    key.push_back(static_cast<char>('0' + shape));
    // Names in byte order often share their shape with the one before.
    if (last_ != nullptr && key == lastKey_) {
        return *last_;
    }
    const std::uint64_t first = shape == 1 || shape == kShapes ? 1 : endOf(shape - 1);
    last_ = &cursors_.try_emplace(key, first).first->second;
    lastKey_ = std::move(key);
    return *last_;
}

bool FolderNaming::take(std::size_t i, std::string_view name) {
    return take(i, name, NameIndex::hash(name));
}

bool FolderNaming::take(std::size_t i, std::string_view name, std::uint64_t hash) {
    if (reserved_.holds(name)) {
        return false;
    }
    names_[i] = name;
    if (index_.insert(static_cast<std::uint32_t>(i), names_, hash)) {
        return true;
    }
    names_[i].clear();
    return false;
}

bool FolderNaming::takeReserved(std::size_t i, std::string_view hostName) {
    if (reserved_.empty()) {
        return false;
    }
    std::optional<std::string> alias = reserved_.claim(hostName);
    return alias && take(i, *alias);
}

bool FolderNaming::takeOwn(std::size_t i, std::string_view hostName) {
    std::optional<std::string> own = ownShortName(hostName);
    return own && take(i, *own);
}

bool FolderNaming::takeAlias(std::size_t i, std::string_view hostName) {
    names_[i] = tails_.next(aliasBasis(hostName), [&](std::string_view a) { return take(i, a); });
    return !names_[i].empty();
}

void FolderNaming::nameAdded(std::uint32_t entry, std::string_view hostName) {
    if (!takeReserved(entry, hostName) && !takeOwn(entry, hostName)) {
        takeAlias(entry, hostName);
    }
}

void FolderNaming::nameGone(std::uint32_t entry, std::string_view hostName) {
    const ShortName name = names_[entry];
    if (!name.empty()) {
        index_.erase(entry, names_);
        // An own name that goes may be spelled like an alias that a cursor passed.
        reserved_.add(std::string(hostName), name.str());
        if (!reserved_.holds(name)) {
            tails_.clear();
        }
    }
    names_[entry].clear();
}

void FolderNaming::nameRead(
    const std::vector<std::string_view>& hostNames,
    const std::unordered_map<std::string_view, std::string_view>& previous) {
    names_.assign(hostNames.size(), ShortName{});
    index_ = NameIndex{};
    index_.reserve(hostNames.size());
    tails_.clear();

    // The names handed out before, and the aliases reserved to host names that are back.
    std::size_t kept = 0;
    if (!previous.empty() || !reserved_.empty()) {
        for (std::size_t i = 0; i < hostNames.size(); ++i) {
            auto it = previous.find(hostNames[i]);
            if (it != previous.end()) {
                ++kept;
                if (!it->second.empty()) {
                    take(i, it->second);
                }
            } else {
                takeReserved(i, hostNames[i]);
            }
        }
    }
    // The aliases of host names gone since stay theirs.
    if (kept < previous.size()) {
        for (const auto& [host, name] : previous) {
            if (name.empty() || std::binary_search(hostNames.begin(), hostNames.end(), host)) {
                continue;
            }
            reserved_.add(std::string(host), std::string(name));
        }
    }
    // Own names, in byte order: the first of names equal ignoring case keeps its own. Taken a
    // batch at a time, each batch's slots fetched ahead, as the index of a large folder is
    // bound by these memory reads; within a batch the names go in in order all the same.
    constexpr std::size_t kAhead = 16;
    std::array<std::size_t, kAhead> batch{};
    std::array<ShortName, kAhead> owns{};
    std::array<std::uint64_t, kAhead> hashes{};
    for (std::size_t i = 0; i < hostNames.size();) {
        std::size_t count = 0;
        for (; i < hostNames.size() && count < kAhead; ++i) {
            if (!names_[i].empty()) {
                continue;
            }
            if (std::optional<std::string> own = ownShortName(hostNames[i])) {
                owns[count] = *own;
                hashes[count] = NameIndex::hash(owns[count]);
                index_.prefetch(hashes[count]);
                batch[count++] = i;
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            take(batch[k], owns[k], hashes[k]);
        }
    }
    // Then aliases. An alias holds a `~`, and the cursors never give one twice: it can only
    // meet a name given above that holds one, or a reserved alias. So each is checked against
    // those alone, and the index takes every alias afterwards, its slots fetched ahead.
    std::unordered_set<std::string> tilded;  // upper case
    for (const ShortName& name : names_) {
        if (name.view().find('~') != std::string_view::npos) {
            tilded.insert(upperName(name));
        }
    }
    auto freeAlias = [&](std::string_view alias) {
        // Aliases are upper case already.
        return !reserved_.holds(alias) && (tilded.empty() || tilded.count(std::string(alias)) == 0);
    };
    std::vector<std::uint32_t> aliased;
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (names_[i].empty()) {
            names_[i] = tails_.next(aliasBasis(hostNames[i]), freeAlias);
            if (!names_[i].empty()) {
                aliased.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    for (std::size_t k = 0; k < aliased.size(); ++k) {
        if (k + kAhead < aliased.size()) {
            index_.prefetch(NameIndex::hash(names_[aliased[k + kAhead]]));
        }
        if (!index_.insert(aliased[k], names_)) {
            // Not reached while the above holds; the entry then takes a name checked in full.
            takeAlias(aliased[k], hostNames[aliased[k]]);
        }
    }
}

std::vector<ShortName> assignDosNames(
    const std::vector<std::string_view>& hostNames,
    const std::unordered_map<std::string_view, std::string_view>& previous,
    ReservedAliases& reserved, NameIndex& index, AliasTails& tails) {
    std::vector<ShortName> names;
    FolderNaming(names, index, tails, reserved).nameRead(hostNames, previous);
    return names;
}

}  // namespace dos
