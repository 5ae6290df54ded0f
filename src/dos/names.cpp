#include "dos/names.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "dos/path.h"

namespace dos {

bool isOwnShortName(std::string_view hostName) {
    // "X." is the same DOS name as "X": only the host name without the period keeps it.
    if (hostName.empty() || hostName.back() == '.') return false;
    return checkName(hostName, false) == NameCheck::Valid;
}

AliasBasis aliasBasis(std::string_view hostName) {
    std::size_t first = hostName.find_first_not_of('.');
    if (first == std::string_view::npos) first = hostName.size();
    std::string_view rest = hostName.substr(first);
    std::size_t lastPeriod = rest.rfind('.');
    std::string_view namePart = rest.substr(0, lastPeriod);
    std::string_view extPart =
        lastPeriod == std::string_view::npos ? std::string_view{} : rest.substr(lastPeriod + 1);

    auto convert = [](std::string_view part, std::size_t limit) {
        std::string out;
        for (char ch : part) {
            if (out.size() == limit) break;
            auto c = static_cast<unsigned char>(ch);
            if (c == ' ' || c == '.') continue;
            if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
            out += isNameChar(c) ? static_cast<char>(c) : '_';
        }
        return out;
    };
    AliasBasis basis{convert(namePart, 8), convert(extPart, 3)};
    // A name of nothing but blanks and periods still needs a basis to carry its tail.
    if (basis.base.empty()) basis.base = "_";
    return basis;
}

std::string formatAlias(const AliasBasis& basis, std::uint32_t tail) {
    std::string suffix = "~" + std::to_string(tail);
    if (suffix.size() > 7) return {};
    std::size_t room = 8 - suffix.size();
    std::size_t keep = std::min<std::size_t>({basis.base.size(), room, 6});
    std::string alias = basis.base.substr(0, keep) + suffix;
    if (!basis.ext.empty()) alias += "." + basis.ext;
    return alias;
}

std::vector<std::string> assignDosNames(
    const std::vector<std::string>& hostNames,
    const std::unordered_map<std::string, std::string>& previous) {
    std::vector<std::string> names(hostNames.size());
    std::unordered_set<std::string> taken;  // upper-case DOS names in use
    taken.reserve(hostNames.size() * 2);

    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        auto it = previous.find(hostNames[i]);
        if (it != previous.end() && !it->second.empty()) {
            names[i] = it->second;
            taken.insert(upperAscii(it->second));
        }
    }
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (!names[i].empty() || !isOwnShortName(hostNames[i])) continue;
        if (taken.insert(upperAscii(hostNames[i])).second) names[i] = hostNames[i];
    }
    // The next tail to try per basis: tails are handed out in rising order within one pass.
    std::unordered_map<std::string, std::uint32_t> nextTail;
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (!names[i].empty()) continue;
        AliasBasis basis = aliasBasis(hostNames[i]);
        std::uint32_t& tail = nextTail.try_emplace(basis.base + "." + basis.ext, 1).first->second;
        for (;; ++tail) {
            std::string alias = formatAlias(basis, tail);
            if (alias.empty()) break;
            if (taken.insert(alias).second) {
                names[i] = std::move(alias);
                ++tail;
                break;
            }
        }
    }
    return names;
}

}  // namespace dos
