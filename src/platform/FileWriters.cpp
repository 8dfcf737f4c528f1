#include "platform/FileWriters.h"

#include <algorithm>
#include <cerrno>

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

// The groups of `account`, its primary one among them, as the system's lists of accounts and
// groups tell them; none where the system knows no such account.
std::vector<gid_t> listedGroupsOf(uid_t account)
{
    std::vector<char> room(16384, '\0');
    passwd entry = {};
    passwd* found = nullptr;
    if (::getpwuid_r(account, &entry, room.data(), room.size(), &found) != 0 || !found)
        return {};
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        // Too many for the room given: `count` now says how many there are.
        groups.resize(std::size_t(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0)
            return { entry.pw_gid };
    }
    groups.resize(std::size_t(count));
    return groups;
}

// This process's groups: its effective one and the others it runs with.
std::vector<gid_t> ownGroups()
{
    std::vector<gid_t> groups(std::size_t(std::max(0, ::getgroups(0, nullptr))));
    const int count = ::getgroups(int(groups.size()), groups.data());
    groups.resize(std::size_t(std::max(0, count)));
    groups.push_back(::getegid());
    return groups;
}

unsigned bitsOf(acl_entry_t entry)
{
    acl_permset_t permissions = nullptr;
    if (acl_get_permset(entry, &permissions) != 0)
        return 0;
    unsigned bits = 0;
    for (const acl_perm_t p : { ACL_READ, ACL_WRITE, ACL_EXECUTE }) {
        if (acl_get_perm(permissions, p) == 1)
            bits |= unsigned(p);
    }
    return bits;
}

void addEntry(acl_t& list, acl_tag_t tag, unsigned id, unsigned bits)
{
    acl_entry_t entry = nullptr;
    acl_permset_t permissions = nullptr;
    if (acl_create_entry(&list, &entry) != 0 || acl_set_tag_type(entry, tag) != 0
        || acl_get_permset(entry, &permissions) != 0)
        return;
    if (tag == ACL_USER || tag == ACL_GROUP)
        acl_set_qualifier(entry, &id);
    for (const acl_perm_t p : { ACL_READ, ACL_WRITE, ACL_EXECUTE }) {
        if (bits & unsigned(p))
            acl_add_perm(permissions, p);
    }
}

bool has(unsigned bits, unsigned want)
{
    return (bits & want) == want;
}

} // namespace

FileWriters FileWriters::ofMode(uid_t owner, gid_t group, mode_t mode)
{
    FileWriters writers;
    writers.m_owner = owner;
    writers.m_group = group;
    writers.m_ownerBits = (mode >> 6) & 07;
    writers.m_groupBits = (mode >> 3) & 07;
    writers.m_otherBits = mode & 07;
    return writers;
}

std::optional<FileWriters> FileWriters::of(int descriptor)
{
    struct stat file = {};
    if (descriptor < 0 || ::fstat(descriptor, &file) != 0)
        return std::nullopt;
    FileWriters writers = ofMode(file.st_uid, file.st_gid, file.st_mode);
    if (!writers.readList(acl_get_fd(descriptor)))
        return std::nullopt;
    return writers;
}

std::optional<FileWriters> FileWriters::atPath(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat file = {};
    if (::stat(name.constData(), &file) != 0)
        return std::nullopt;
    FileWriters writers = ofMode(file.st_uid, file.st_gid, file.st_mode);
    if (!writers.readList(acl_get_file(name.constData(), ACL_TYPE_ACCESS)))
        return std::nullopt;
    return writers;
}

bool FileWriters::readList(void* given)
{
    const auto list = static_cast<acl_t>(given);
    if (!list)
        return errno == ENOTSUP || errno == ENOSYS;
    acl_entry_t entry = nullptr;
    for (int found = acl_get_entry(list, ACL_FIRST_ENTRY, &entry); found == 1;
         found = acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &tag) != 0)
            continue;
        const unsigned bits = bitsOf(entry);
        if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = acl_get_qualifier(entry);
            if (!qualifier)
                continue;
            // uid_t and gid_t are both unsigned int.
            (tag == ACL_USER ? m_users : m_groups)
                .push_back({ *static_cast<unsigned*>(qualifier), bits });
            acl_free(qualifier);
        } else if (tag == ACL_USER_OBJ) {
            m_ownerBits = bits;
        } else if (tag == ACL_GROUP_OBJ) {
            m_groupBits = bits;
        } else if (tag == ACL_MASK) {
            m_mask = bits;
        } else if (tag == ACL_OTHER) {
            m_otherBits = bits;
        }
    }
    acl_free(list);
    setAsideEmptyMask();
    return true;
}

void FileWriters::setAsideEmptyMask()
{
    // The kernel reads the list only when the mode's group bits (the mask) let something; else
    // the owning group's members get those bits (none) and every other account the others'.
    if (!m_mask || *m_mask != 0)
        return;
    m_users.clear();
    m_groups.clear();
    m_groupBits = 0;
    m_mask.reset();
}

bool FileWriters::allows(uid_t account, const std::vector<gid_t>& groups, unsigned want) const
{
    if (account == 0) {
        // Root reads and writes any file, and runs one any of whose bits lets run it.
        const unsigned any = m_ownerBits | masked(m_groupBits) | m_otherBits;
        return !(want & Execute) || (any & Execute);
    }
    if (account == m_owner)
        return has(m_ownerBits, want);
    for (const Entry& user : m_users) {
        if (user.id == account)
            return has(masked(user.bits), want);
    }
    const auto member = [&](unsigned group) {
        return std::find(groups.begin(), groups.end(), gid_t(group)) != groups.end();
    };
    // The first group entry of the account's that holds what is asked decides, under the mask;
    // an account of some group the list has that none lets is refused.
    bool found = false;
    if (member(m_group)) {
        found = true;
        if (has(m_groupBits, want))
            return has(masked(m_groupBits), want);
    }
    for (const Entry& group : m_groups) {
        if (!member(group.id))
            continue;
        found = true;
        if (has(group.bits, want))
            return has(masked(group.bits), want);
    }
    return !found && has(m_otherBits, want);
}

bool FileWriters::account(uid_t account) const
{
    return allows(account, listedGroupsOf(account));
}

bool FileWriters::thisProcess(unsigned want) const
{
    return allows(::geteuid(), ownGroups(), want);
}

unsigned FileWriters::effective(uid_t account, const std::vector<gid_t>& groups) const
{
    unsigned bits = 0;
    for (const unsigned p : { Read, Write, Execute }) {
        if (allows(account, groups, p))
            bits |= p;
    }
    return bits;
}

bool FileWriters::everyone() const
{
    const auto writes = [&](const Entry& e) { return has(masked(e.bits), Write); };
    return has(m_ownerBits, Write) && has(masked(m_groupBits), Write) && has(m_otherBits, Write)
        && std::all_of(m_users.begin(), m_users.end(), writes)
        && std::all_of(m_groups.begin(), m_groups.end(), writes);
}

bool FileWriters::everyMemberOf(gid_t group) const
{
    if (everyone())
        return true;
    // A member may be the owner or an account named among the users, told by that entry alone;
    // otherwise the group's entry lets it, whatever its other groups.
    const auto writes = [&](const Entry& e) { return has(masked(e.bits), Write); };
    const bool byGroup = group == m_group
        ? has(masked(m_groupBits), Write)
        : std::any_of(m_groups.begin(), m_groups.end(),
            [&](const Entry& e) { return e.id == group && writes(e); });
    return byGroup && has(m_ownerBits, Write)
        && std::all_of(m_users.begin(), m_users.end(), writes);
}

bool FileWriters::writersMayWrite(const FileWriters& other) const
{
    if (has(m_otherBits, Write) && !other.everyone())
        return false;
    if (has(masked(m_groupBits), Write) && !other.everyMemberOf(m_group))
        return false;
    for (const Entry& group : m_groups) {
        if (has(masked(group.bits), Write) && !other.everyMemberOf(group.id))
            return false;
    }
    for (const Entry& user : m_users) {
        if (has(masked(user.bits), Write) && !other.account(user.id))
            return false;
    }
    return other.account(m_owner);
}

FileWriters FileWriters::forOwnFile(gid_t group) const
{
    const uid_t self = ::geteuid();
    FileWriters made;
    made.m_owner = self;
    made.m_group = group;
    made.m_otherBits = m_otherBits;
    // Root's own file is SQLite's to give this file's owner; until then it has the owner's bits.
    made.m_ownerBits = self == m_owner || self == 0 ? m_ownerBits : effective(self, ownGroups());
    if (self != m_owner)
        made.m_users.push_back({ m_owner, m_ownerBits });
    for (const Entry& user : m_users) {
        if (user.id != self && user.id != m_owner)
            made.m_users.push_back({ user.id, masked(user.bits) });
    }
    if (group == m_group) {
        made.m_groupBits = masked(m_groupBits);
        for (const Entry& e : m_groups) {
            if (e.id == group)
                made.m_groupBits |= masked(e.bits);
        }
    } else {
        made.m_groups.push_back({ m_group, masked(m_groupBits) });
        const auto named = std::find_if(
            m_groups.begin(), m_groups.end(), [&](const Entry& e) { return e.id == group; });
        if (named != m_groups.end()) {
            made.m_groupBits = masked(named->bits);
        } else {
            // Its members may be of any of this file's groups, or of none.
            unsigned every = m_otherBits & masked(m_groupBits);
            for (const Entry& e : m_groups)
                every &= masked(e.bits);
            made.m_groupBits = every;
        }
    }
    for (const Entry& e : m_groups) {
        if (e.id == group)
            continue;
        // The owning group may be named too: its members are let what either entry lets.
        const auto same = std::find_if(made.m_groups.begin(), made.m_groups.end(),
            [&](const Entry& m) { return m.id == e.id; });
        if (same != made.m_groups.end())
            same->bits |= masked(e.bits);
        else
            made.m_groups.push_back({ e.id, masked(e.bits) });
    }
    if (!made.m_users.empty() || !made.m_groups.empty()) {
        // Each entry is already what it lets: the mask bounds none of them. One that lets
        // nothing would make the kernel set the entries aside (see the class).
        unsigned mask = made.m_groupBits;
        for (const auto* entries : { &made.m_users, &made.m_groups }) {
            for (const Entry& e : *entries)
                mask |= e.bits;
        }
        made.m_mask = mask ? mask : unsigned(Read);
    }
    return made;
}

bool FileWriters::giveTo(int descriptor) const
{
    const bool named = !m_users.empty() || !m_groups.empty();
    acl_t list = acl_init(int(5 + m_users.size() + m_groups.size()));
    if (!list)
        return false;
    addEntry(list, ACL_USER_OBJ, 0, m_ownerBits);
    for (const Entry& e : m_users)
        addEntry(list, ACL_USER, e.id, e.bits);
    addEntry(list, ACL_GROUP_OBJ, 0, m_groupBits);
    for (const Entry& e : m_groups)
        addEntry(list, ACL_GROUP, e.id, e.bits);
    if (m_mask)
        addEntry(list, ACL_MASK, 0, *m_mask);
    addEntry(list, ACL_OTHER, 0, m_otherBits);
    const bool set = acl_valid(list) == 0 && acl_set_fd(descriptor, list) == 0;
    acl_free(list);
    if (set)
        return true;
    // Where no list can be kept, the mode alone: its group bits are the owning group's, and
    // the named entries are lost.
    if (errno != ENOTSUP && errno != ENOSYS)
        return false;
    const mode_t mode = mode_t(m_ownerBits << 6 | m_groupBits << 3 | m_otherBits);
    return ::fchmod(descriptor, mode) == 0 && !named;
}
