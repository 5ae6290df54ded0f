#include "dos/names.h"

#include <algorithm>
#include <string>

#include "dos/path.h"

namespace dos {

bool isOwnShortName(std::string_view hostName) {
    // "X." is the same DOS name as "X": only the host name without the period keeps it.
    if (hostName.empty() || hostName.back() == '.') {
        return false;
    }
    return checkName(hostName, false) == NameCheck::Valid;
}

AliasBasis aliasBasis(std::string_view hostName) {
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
            auto c = static_cast<unsigned char>(ch);
            if (c == ' ' || c == '.') {
                continue;
            }
            if (c >= 'a' && c <= 'z') {
                c = static_cast<unsigned char>(c - 'a' + 'A');
            }
            out += isNameChar(c) ? static_cast<char>(c) : '_';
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

std::vector<std::string> assignDosNames(
    const std::vector<std::string_view>& hostNames,
    const std::unordered_map<std::string_view, std::string_view>& previous, NameIndex& index) {
    std::vector<std::string> names(hostNames.size());
    index = NameIndex{};
    index.reserve(hostNames.size());
    // Tries `name` for entry i: kept when no name equal ignoring case is given yet.
    auto take = [&](std::size_t i, std::string_view name) {
        names[i] = name;
        if (index.insert(static_cast<std::uint32_t>(i), names)) {
            return true;
        }
        names[i].clear();
        return false;
    };

    if (!previous.empty()) {
        for (std::size_t i = 0; i < hostNames.size(); ++i) {
            auto it = previous.find(hostNames[i]);
            if (it != previous.end() && !it->second.empty()) {
                take(i, it->second);
            }
        }
    }
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (names[i].empty() && isOwnShortName(hostNames[i])) {
            take(i, hostNames[i]);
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
            if (tail == g.guessedTail && !g.alias.empty()) {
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
