#include "dos/names.h"

#include <algorithm>
#include <string>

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

std::vector<std::string> assignDosNames(
    const std::vector<std::string_view>& hostNames,
    const std::unordered_map<std::string_view, std::string_view>& previous,
    ReservedAliases& reserved, NameIndex& index) {
    std::vector<std::string> names(hostNames.size());
    index = NameIndex{};
    index.reserve(hostNames.size());
    // Tries `name` for entry i: kept when no name equal ignoring case is given yet and no gone
    // host name holds it.
    auto take = [&](std::size_t i, std::string_view name) {
        if (reserved.holds(name)) {
            return false;
        }
        names[i] = name;
        if (index.insert(static_cast<std::uint32_t>(i), names)) {
            return true;
        }
        names[i].clear();
        return false;
    };

    std::size_t kept = 0;
    if (!previous.empty() || !reserved.empty()) {
        for (std::size_t i = 0; i < hostNames.size(); ++i) {
            auto it = previous.find(hostNames[i]);
            if (it != previous.end()) {
                ++kept;
                if (!it->second.empty()) {
                    take(i, it->second);
                }
            } else if (!reserved.empty()) {
                if (std::optional<std::string> alias = reserved.claim(hostNames[i])) {
                    take(i, *alias);
                }
            }
        }
    }
    // The aliases of host names gone since stay theirs.
    if (kept < previous.size()) {
        for (const auto& [host, name] : previous) {
            if (name.empty() || std::binary_search(hostNames.begin(), hostNames.end(), host)) {
                continue;
            }
            reserved.add(std::string(host), std::string(name));
        }
    }
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (!names[i].empty()) {
            continue;
        }
        if (std::optional<std::string> own = ownShortName(hostNames[i])) {
            take(i, *own);
        }
    }
    // The next tail to try per basis: tails are handed out in rising order within one pass.
    // Entries are taken in batches: the first guess of each entry's alias (the next tail, as
    // if no guess before it fails) is made and its slot fetched ahead, then the entries are
    // given their names in order exactly as one at a time, a guess reused only while its tail
    // is still the basis's next one.
    struct Guess {
        std::size_t entry = 0;
        AliasBasis basis;
        std::uint32_t* tail = nullptr;
        std::uint32_t guessedTail = 0;
        std::string alias;
        std::uint64_t hash = 0;
    };
    std::unordered_map<std::string, std::uint32_t> nextTail;  // nodes never move
    std::unordered_map<std::uint32_t*, std::uint32_t> guessedNext;
    std::string lastKey;
    std::uint32_t* lastTail = nullptr;
    constexpr std::size_t kBatch = 16;
    std::vector<Guess> batch;
    batch.reserve(kBatch);
    std::size_t i = 0;
    while (i < hostNames.size()) {
        batch.clear();
        guessedNext.clear();
        for (; i < hostNames.size() && batch.size() < kBatch; ++i) {
            if (!names[i].empty()) {
                continue;
            }
            Guess g;
            g.entry = i;
            g.basis = aliasBasis(hostNames[i]);
            std::string key = g.basis.base;
            key.push_back('.');
            key.append(g.basis.ext);
            // Names in byte order often share their basis with the one before.
            if (key != lastKey || lastTail == nullptr) {
                lastTail = &nextTail.try_emplace(key, 1).first->second;
                lastKey = std::move(key);
            }
            g.tail = lastTail;
            auto [guess, fresh] = guessedNext.try_emplace(g.tail, *g.tail);
            g.guessedTail = guess->second++;
            g.alias = formatAlias(g.basis, g.guessedTail);
            g.hash = NameIndex::hash(g.alias);
            index.prefetch(g.hash);
            batch.push_back(std::move(g));
        }
        for (Guess& g : batch) {
            std::uint32_t& tail = *g.tail;
            if (tail == g.guessedTail && !g.alias.empty() && !reserved.holds(g.alias)) {
                names[g.entry] = std::move(g.alias);
                if (index.insert(static_cast<std::uint32_t>(g.entry), names, g.hash)) {
                    ++tail;
                    continue;
                }
                names[g.entry].clear();
            }
            for (;; ++tail) {
                std::string alias = formatAlias(g.basis, tail);
                if (alias.empty()) {
                    break;
                }
                if (take(g.entry, alias)) {
                    ++tail;
                    break;
                }
            }
        }
    }
    return names;
}

}  // namespace dos
