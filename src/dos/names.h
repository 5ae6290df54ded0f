// DOS names for host names: which host names keep their own spelling, the FAT short-name
// basis of the others, their `~n` aliases, and the assignment of one DOS name per host entry
// of a folder. Pure: no host access.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/name_index.h"
#include "dos/short_name.h"

namespace dos {

/// The host name read into the code page, when that is a valid 8.3 name without loss: the
/// DOS name that keeps the host name's spelling and case ("café.txt").
std::optional<std::string> ownShortName(std::string_view hostName);

/// Whether a host name keeps its own spelling as its DOS name (ownShortName has one).
bool isOwnShortName(std::string_view hostName);

/// The FAT basis of an alias: up to 8 name and 3 extension characters, upper case.
struct AliasBasis {
    std::string base;
    std::string ext;
};

/// The host name read into the code page, then in the code page's upper case; spaces, leading
/// periods and all periods but the last dropped; any other character not valid in 8.3
/// names becomes `_` (as every character the code page lacks already has).
AliasBasis aliasBasis(std::string_view hostName);

/// "PROGRA~1", "FOOTAR~1.GZ", "PROGR~10": the basis cut back so that the name stays within
/// eight characters. Empty when `tail` needs more than seven digits.
std::string formatAlias(const AliasBasis& basis, std::uint32_t tail);

/// The aliases of one folder handed out in rising order. An alias's shape is the basis cut
/// back for a tail of so many digits, with the extension (`PROGRA~n` for one digit, `PROGR~nn`
/// for two); each shape keeps the lowest tail not yet found taken, so that each alias is tried
/// once however many names share a basis, and naming a folder costs one step per name and per
/// alias found taken.
///
/// Past `X~999999`, when every shape of a basis is full (more than 999,999 names sharing their
/// first character and extension), a name is `~` and seven digits counting in base 36 (0-9,
/// then A-Z) with the basis's extension: `~0000001.JPG`, the lowest that is free.
///
/// The cursors hold while no alias becomes free again: the aliases of names gone stay
/// reserved, so only a gone own name spelled like an alias frees one (then `clear`).
class AliasTails {
  public:
    /// The first alias for `basis`, in rising order, that `take` (given each candidate as a
    /// std::string_view) answers it took. Empty only when every name is taken.
    template <class Take>
    std::string next(const AliasBasis& basis, Take&& take) {
        for (int shape = 1; shape <= kShapes; ++shape) {
            std::uint64_t& tail = cursor(basis, shape);
            while (tail < endOf(shape)) {
                std::string alias = aliasOf(basis, shape, tail++);
                if (take(std::string_view(alias))) {
                    return alias;
                }
            }
        }
        return {};
    }
    /// Forgets every cursor: an alias may be free again.
    void clear();

    /// The alias of `basis` in `shape` with `tail`: shapes 1 to 6 are tails of that many
    /// digits (formatAlias), 7 the names past them.
    static std::string aliasOf(const AliasBasis& basis, int shape, std::uint64_t tail);
    static constexpr int kShapes = 7;

  private:
    static std::uint64_t endOf(int shape);
    std::uint64_t& cursor(const AliasBasis& basis, int shape);

    std::unordered_map<std::string, std::uint64_t> cursors_;  // nodes never move
    std::string lastKey_;  // the shape of the last cursor asked for, and that cursor
    std::uint64_t* last_ = nullptr;
};

/// The aliases given to host names that a folder no longer holds. Each stays reserved to its
/// host name for the rest of the run: no other entry takes it, and the host name gets it back
/// when it appears again, so that a name on the screen never comes to mean another file.
class ReservedAliases {
  public:
    /// Reserves `alias` to `hostName`; a host name's own 8.3 name is no alias and is not.
    void add(std::string hostName, std::string alias);
    /// The alias reserved to `hostName`, no longer reserved (the name is back in the folder).
    std::optional<std::string> claim(std::string_view hostName);
    /// Whether `name` is a reserved alias, ignoring case.
    bool holds(std::string_view name) const;
    bool empty() const { return byHost_.empty(); }

  private:
    std::unordered_map<std::string, std::string> byHost_;        // host name -> alias
    std::unordered_map<std::string, std::string> byUpperAlias_;  // upperName(alias) -> host
};

/// The naming of one folder's entries, over its DOS names (`names`, one per entry, each given
/// one indexed in `index`), the alias cursors and the aliases reserved to host names gone:
/// every DOS name of a folder is given, and given back, here, by one rule. A name is free
/// while no other entry's name equals it ignoring case and no gone host name holds it. An
/// entry takes the first of these that is free, in this order: the name handed out to its
/// host name before, the alias reserved to its host name, its own 8.3 name, the lowest free
/// tail of its alias basis.
///
/// A folder read (nameRead) takes each step for every entry, in byte order of the host names,
/// before the next step, so that the first of names equal ignoring case keeps its own and no
/// alias takes an own name; an entry that the layer makes later (nameAdded) takes the steps in
/// turn, and so gets the name a new read would give it.
class FolderNaming {
  public:
    FolderNaming(std::vector<ShortName>& names, NameIndex& index, AliasTails& tails,
                 ReservedAliases& reserved)
        : names_(names), index_(index), tails_(tails), reserved_(reserved) {}

    /// Names every host name of a folder just read, as assignDosNames has it; `names` holds
    /// one empty name per host name and `index` none.
    void nameRead(const std::vector<std::string_view>& hostNames,
                  const std::unordered_map<std::string_view, std::string_view>& previous);
    /// Names entry `entry`, still without a name, for `hostName`, which the layer made in
    /// the folder since it was read (it was not there).
    void nameAdded(std::uint32_t entry, std::string_view hostName);
    /// Takes back the name of entry `entry`, whose host name `hostName` the layer removed: an
    /// alias stays reserved to its host name, as a new read keeps it; an own name is free
    /// again.
    void nameGone(std::uint32_t entry, std::string_view hostName);

  private:
    /// Gives entry `i` the name `name` when it is free.
    bool take(std::size_t i, std::string_view name);
    /// The same, with the name's hash already computed.
    bool take(std::size_t i, std::string_view name, std::uint64_t hash);
    /// The steps of the rule after the name handed out before, each for entry `i` of host
    /// name `hostName`: whether the entry took its name there.
    bool takeReserved(std::size_t i, std::string_view hostName);
    bool takeOwn(std::size_t i, std::string_view hostName);
    bool takeAlias(std::size_t i, std::string_view hostName);

    std::vector<ShortName>& names_;
    NameIndex& index_;
    AliasTails& tails_;
    ReservedAliases& reserved_;
};

/// Gives every host name of one folder its DOS name (FolderNaming's rule).
///
/// `hostNames` must be sorted in byte order. `previous` holds the names handed out before
/// (host name -> DOS name) and `reserved` the aliases of host names gone before; both stay
/// with their host names, and no other entry takes a reserved alias. Then own 8.3 names are
/// kept in byte order (the first of names equal ignoring case keeps it), and the rest get the
/// lowest free tails of their basis, again in byte order. The aliases in `previous` whose
/// host name is not in `hostNames` join `reserved`. Returns one DOS name per host name, in
/// the same order (an empty name only when every name is taken). `index` receives every name
/// given, over the returned vector, and `tails` the cursors for names given later.
std::vector<ShortName> assignDosNames(
    const std::vector<std::string_view>& hostNames,
    const std::unordered_map<std::string_view, std::string_view>& previous,
    ReservedAliases& reserved, NameIndex& index, AliasTails& tails);

}  // namespace dos
