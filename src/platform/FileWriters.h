#pragma once

#include <optional>
#include <vector>

#include <sys/types.h>

#include <QString>

// Who may open a file to write it (or to read it), answered as the kernel answers an open: the
// owner by the owner's bits; an account the access list names, by that entry under the mask; an
// account of the owning group or of a group the list names, by the first of those entries that
// lets it, under the mask (and refused when none does, whatever the others' bits); everyone else
// by the others' bits; root always. A list whose mask lets nothing is set aside as the kernel sets
// it aside: its named entries count for nothing and their accounts get the others' bits.
class FileWriters final
{
public:
    // The bits of an entry, and what is asked of a file.
    enum Permission : unsigned
    {
        Execute = 1,
        Write = 2,
        Read = 4
    };

    // The writers of the file open at `descriptor`: its owner, group and access list (its mode
    // alone where the file system keeps no list). Nothing when its status cannot be read.
    static std::optional<FileWriters> of(int descriptor);
    // The same for the file at `path`, told by its name, for a file the process may not open and
    // close: closing any descriptor of a database file drops the locks SQLite holds on it.
    static std::optional<FileWriters> atPath(const QString& path);
    // A file with the status `owner`, `group` and `mode` and no access list.
    static FileWriters ofMode(uid_t owner, gid_t group, mode_t mode);

    // Whether a process of `account` whose groups are `groups` (its effective group among them)
    // may open the file for `want` (bits of Permission).
    bool allows(uid_t account, const std::vector<gid_t>& groups, unsigned want = Write) const;
    // Whether `account` may write it, with its groups as the system's lists of accounts and
    // groups have them (none for a number the system knows no account by). For another account:
    // this process's own are its credentials (thisProcess()).
    bool account(uid_t account) const;
    // Whether this process may open it for `want`, with its own effective account and groups.
    bool thisProcess(unsigned want = Write) const;
    // Whether every account may write it, and every member of `group`, whatever its other groups.
    bool everyone() const;
    bool everyMemberOf(gid_t group) const;
    // Whether every account that may write this file may write `other` too, told by the entries
    // alone (a group's members may be anyone): false where that cannot be told. Its owner counts
    // as a writer whatever its bits, since it may change them.
    bool writersMayWrite(const FileWriters& other) const;

    uid_t owner() const { return m_owner; }
    gid_t group() const { return m_group; }

    // The writers a file of this process's own, of group `group`, is to have so that exactly the
    // accounts that may write this file (and read it) may write (and read) that one: its own bits
    // what this file lets this process, this file's owner and group named where that one's are
    // others, and no list beyond its mode where it needs none. Where `group` is no group of this
    // file's and the others may do what a group of this file's may not, its members get only what
    // every one of them may here: the file then lets fewer, never more.
    FileWriters forOwnFile(gid_t group) const;
    // Gives the file open at `descriptor` (this process's own) these writers: its access list,
    // which also sets its mode's bits (a list it had, as a folder's default list gives one, is
    // replaced), or its mode's bits alone where the file system keeps no lists. False when they
    // could not be given whole.
    bool giveTo(int descriptor) const;

private:
    struct Entry
    {
        unsigned id;
        unsigned bits;
    };

    // Reads the access list `list` (an acl_t), which is then let go; false when it could not be
    // read for another reason than the file system's keeping none.
    bool readList(void* list);
    // What the kernel makes of the list (see the class).
    void setAsideEmptyMask();
    unsigned masked(unsigned bits) const { return m_mask ? bits & *m_mask : bits; }
    // What `account` with `groups` may do with it, each of the three bits asked alone.
    unsigned effective(uid_t account, const std::vector<gid_t>& groups) const;

    uid_t m_owner = 0;
    gid_t m_group = 0;
    unsigned m_ownerBits = 0;
    unsigned m_groupBits = 0;
    unsigned m_otherBits = 0;
    std::optional<unsigned> m_mask;
    std::vector<Entry> m_users;
    std::vector<Entry> m_groups;
};
