#pragma once

#include <unordered_map>
#include <unordered_set>

#include "sftp/protocol/client.h"

namespace tessaron::sftp {

/// The folders on the way from `root` down to `path`, each asked what is at its own name, all sent by the call itself.
/// `root` is the folder that the user named: it, and the folders above it, may be links.
class Route {
public:
    Route(Client& client, std::string_view root, std::string_view path);

    /// Whether each was a folder, not a link that another account put where one was listed or made: a server whose
    /// REALPATH only tidies the text shows a swapped folder on the way by this alone. `activity` names what stops.
    Task<void> judge(std::string_view activity);

private:
    std::string root_;
    std::vector<std::string> folders_;
    std::vector<Task<Attributes>> answers_;
};

/// Whether `path` still leads where the server once said it does. REALPATH follows every link on the way, so a folder
/// that another account swapped for a link, at any depth, answers another path; and the `Route` from `root` is asked
/// alongside, for servers whose REALPATH follows none. A change that must not pass through such a link goes out only
/// once this has been answered, never beside it: a swap made the moment the last change was seen would be judged too
/// late. `activity` names what stops, as in "SFTP delete".
Task<void> still_at(Client& client, std::string path, std::string canonical, std::string_view activity,
                    std::string root);

/// Whether two answers can be about one file: every field that both tell agrees, and they tell at least its kind or
/// its size. Version 3 of the protocol has no file numbers; the owner is what another account cannot make its own.
bool same_file(const Attributes& one, const Attributes& other);

/// How many names the file has, as the server's long name shows it in the manner of `ls -l`: its first word the kind
/// and the modes, its second the count. Unknown where the long name is not of that form.
std::optional<uint64_t> link_count(const NamedEntry& entry);

/// Why a walk that changes files must leave this regular file as it is, or nothing: one with more names than this one
/// may be a link that another account made to a file outside the tree, and one of another owner is not the account's
/// to change. What cannot be known counts against the change. `account` is the owner that the account's files have.
std::optional<std::string> foreign_file(const NamedEntry& entry, std::optional<uint32_t> account);

/// The guards of a walk through a remote tree, which may hold loops or have no end, and in which another account may
/// put a link where a folder was while the walk goes on.
class TreeWalk {
public:
    /// `activity` names the walk in errors, such as "SFTP delete".
    TreeWalk(Client& client, std::string_view activity) : client_(client), activity_(activity) {}

    /// The entries of a directory that lies `depth` levels below the root, or none if it has been walked already. Below
    /// the root a directory must be where its parent is, by the name it was listed under: one reached through a link
    /// stops the walk. Where the server cannot say where a directory is, the walk stops as well.
    /// It is listed between two such checks, so that a listing read through a link swapped in meanwhile is known.
    Task<std::optional<std::vector<NamedEntry>>> enter(const std::string& directory, size_t depth);

    /// Before each change to an entry of a directory entered: whether the directory is still where it was listed.
    Task<void> confirm(const std::string& directory);

    /// Where the server said an entered directory is.
    std::optional<std::string> canonical(const std::string& directory) const;

private:
    Client& client_;
    const std::string_view activity_;
    std::unordered_map<std::string, std::string> canonical_;  ///< Of each directory entered, by its path in the walk.
    std::string root_;                                        ///< The one that the user named, which may be a link.
    std::unordered_set<std::string> visited_;
    size_t memory_ = 0;
};

}  // namespace tessaron::sftp
