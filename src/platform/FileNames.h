#pragma once

#include <vector>

#include <sys/types.h>

#include <QString>

struct stat;

// File names as the suite uses them: written in any case ("ZR417px.INI", "zr417px.ini") and with
// "\" or "/" as separator. On this system names are case-sensitive, so every name the program
// builds is resolved against what is really on disk.
namespace FileNames {

// "\" becomes "/".
QString normalized(const QString& path);

// The existing file or folder that matches `path` component by component ignoring case (an exact
// match wins over a match in another case). When some component has no match, the path is returned
// normalized with the components found so far resolved, so a file about to be created keeps the
// spelling the program gave it.
QString resolve(const QString& path);

// `name` inside `folder` (relative names only; an absolute `name` is resolved on its own).
QString inFolder(const QString& folder, const QString& name);

// `name` inside the program folder.
QString inProgramFolder(const QString& name);

// A helper file the program reads from the program folder and also writes (query masks, column
// widths, the connection registry, the INI file, the data layer's error log). The program folder
// is read-only in an installation, so what the program writes goes to the data folder, and the
// data folder's file is the one read when both hold one.

// The file `name` to read: in the data folder when it is there, else in the program folder when
// it is there, else the data folder's (where it would be written). An absolute `name` is itself.
QString helperFileToRead(const QString& name);

enum class FirstWrite
{
    // The file starts empty in the data folder (an appended log, a file made whole at once).
    Empty,
    // A file updated in place starts as a copy of the program folder's, so that what the program
    // adds keeps what the suite put there.
    CopyOfProgramFolder
};

// The file `name` to write, in the data folder, which is made when missing. When it cannot be made
// (or the copy fails) the path is still returned: the writer then fails naming it. A first copy
// of the program folder's file is one this account may write, whatever the installation's mode.
// An absolute `name` is itself.
QString helperFileToWrite(const QString& name, FirstWrite firstWrite = FirstWrite::Empty);

// As helperFileToWrite(), for a writer that reports its failures: raises RuntimeError saying that
// the data folder cannot be written, naming it, when it cannot be made, or when the file is not
// there yet and this account may not make it there (the write would otherwise fail as if the
// file were not there).
QString checkedHelperFileToWrite(const QString& name, FirstWrite firstWrite = FirstWrite::Empty);

// Whether this process may write the file at `path` and make files in its folder (as SQLite makes
// a database's journals beside it).
bool mayWriteFileAndFolder(const QString& path);

// Who may write a file, as the system decides it: root and the file's owner (who may change its
// mode anyway); an account its access list names, by that entry alone; the members of its group
// and of the groups the list names (an account's groups as the system's lists of accounts and
// groups have them), by those entries alone; the others. The list's entries count under its mask.
struct WriteAccess
{
    struct Entry
    {
        unsigned id;
        bool writes;
    };
    uid_t owner = 0;
    // The named users, then the groups: the owning group first, then the named ones.
    std::vector<Entry> users;
    std::vector<Entry> groups;
    bool othersWrite = false;

    bool account(uid_t account) const;
    // Whether every account may write it, and every member of `group`.
    bool everyone() const;
    bool everyMemberOf(gid_t group) const;
};

// From the file's status alone (its mode), as for a file known to have no access list.
WriteAccess writeAccess(const struct stat& file);
// With the access list of the file open at `descriptor`, or, for the second, at `path`.
WriteAccess writeAccess(const struct stat& file, int descriptor);
WriteAccess writeAccess(const struct stat& file, const QString& path);

// Whether `account` may write the file whose status is `file` (its mode alone; see WriteAccess),
// or the file open at `descriptor`, with its access list. Whoever made a file beside another may
// be told by it: a file beside a database that its journal or a lock is kept in is used only when
// its owner may write the database.
bool accountMayWrite(uid_t account, const struct stat& file);
bool accountMayWrite(uid_t account, const struct stat& file, int descriptor);

// Gives this account's own file open at `descriptor` (status `made`) the group, permission bits
// and access list of the file at `model` (status `modelStatus`), so that whoever may write the one
// may write the other, as a setgid folder gives a new file its group. False when the file keeps
// another group because this account is not of the model's, and that group's members could
// write the model but not the file.
bool giveWritersOf(
    int descriptor, const struct stat& made, const QString& model, const struct stat& modelStatus);

// The name of `group`, or its number where the system knows no name for it.
QString groupName(gid_t group);

// The login name of `account`, or its number where the system knows no name for it.
QString accountName(uid_t account);

// Who may remove a file of `owner` from `folder`, in the user's words: in a sticky folder only the
// file's owner, the folder's and root ("ana, juan o root"), elsewhere whoever may write the folder.
QString whoMayRemove(uid_t owner, const QString& folder);

// Whether this process may remove or replace a file of `owner` in `folder`, as far as the
// folder's sticky bit decides: in a sticky folder only the file's owner, the folder's and root may.
bool mayReplaceIn(uid_t owner, const QString& folder);

} // namespace FileNames
