#include "platform/FileNames.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <grp.h>
#include <acl/libacl.h>
#include <sys/acl.h>
#include <pwd.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include "platform/Environment.h"
#include "platform/RuntimeError.h"

namespace FileNames {

QString normalized(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

namespace {

// A folder's entries. A listing is kept while the folder stays as it was (making, removing or
// renaming an entry moves its modification time): a print run looks for the same report names
// in the same folder for every voucher. A folder changed less than two seconds before it was
// listed is listed again next time, since its time is only as fine as the file system's clock
// and a change in that same tick would not move it.
QStringList entriesOf(const QDir& dir)
{
    struct Listing
    {
        timespec changed;
        dev_t device;
        ino_t inode;
        QStringList entries;
    };
    static QMutex lock;
    static QHash<QString, Listing> listings;
    constexpr qsizetype MaxListings = 256;

    const QString folder = dir.absolutePath();
    struct stat info = {};
    const bool known = ::stat(QFile::encodeName(folder).constData(), &info) == 0;
    const auto same = [&](const Listing& l) {
        return l.changed.tv_sec == info.st_mtim.tv_sec && l.changed.tv_nsec == info.st_mtim.tv_nsec
            && l.device == info.st_dev && l.inode == info.st_ino;
    };
    if (known) {
        const QMutexLocker locked(&lock);
        const auto kept = listings.constFind(folder);
        if (kept != listings.constEnd() && same(*kept))
            return kept->entries;
    }
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (known && now.tv_sec - info.st_mtim.tv_sec > 2) {
        const QMutexLocker locked(&lock);
        if (listings.size() >= MaxListings)
            listings.clear();
        listings.insert(folder, { info.st_mtim, info.st_dev, info.st_ino, entries });
    }
    return entries;
}

// The entry of `folder` named `name` ignoring case; `name` itself when there is none.
QString matchInFolder(const QString& folder, const QString& name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    for (const QString& entry : entriesOf(dir)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

QString resolve(const QString& path)
{
    const QString normal = normalized(path);
    if (normal.isEmpty() || QFileInfo::exists(normal))
        return normal;

    const bool absolute = normal.startsWith(u'/');
    const QStringList parts = normal.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool found = true;
    for (const QString& part : parts) {
        QString name = part;
        if (found && part != u"." && part != u"..") {
            name = matchInFolder(current, part);
            const QString candidate = current.isEmpty() ? name : QDir(current).filePath(name);
            found = QFileInfo::exists(candidate);
        }
        if (current.isEmpty())
            current = name;
        else if (current.endsWith(u'/'))
            current += name;
        else
            current += u'/' + name;
    }
    if (normal.endsWith(u'/') && !current.endsWith(u'/'))
        current += u'/';
    return current;
}

QString inFolder(const QString& folder, const QString& name)
{
    const QString normalName = normalized(name);
    if (normalName.startsWith(u'/'))
        return resolve(normalName);
    QString base = normalized(folder);
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return resolve(base + normalName);
}

QString inProgramFolder(const QString& name)
{
    return inFolder(programFolder(), name);
}

QString helperFileToRead(const QString& name)
{
    const QString inData = inFolder(dataFolder(), name);
    if (QFileInfo::exists(inData))
        return inData;
    const QString inProgram = inProgramFolder(name);
    return QFileInfo::exists(inProgram) ? inProgram : inData;
}

namespace {

// The program folder's file as the first copy in the data folder. An installation's files may
// be read-only (0444) for everyone, its owner too: the copy is the account's own file, which it
// reads and writes, and others read only where the installation let them.
void copyOfProgramFolder(const QString& inProgram, const QString& inData)
{
    // A copy made by another run at the same moment is as good: QFile::copy never replaces.
    if (!QFile::copy(inProgram, inData))
        return;
    constexpr QFile::Permissions readers
        = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(inData,
        (QFileInfo(inProgram).permissions() & readers) | QFile::ReadOwner | QFile::WriteOwner
            | QFile::ReadUser | QFile::WriteUser);
}

} // namespace

QString helperFileToWrite(const QString& name, FirstWrite firstWrite)
{
    const QString inData = inFolder(dataFolder(), name);
    if (normalized(name).startsWith(u'/') || QFileInfo::exists(inData))
        return inData;
    QDir().mkpath(dataFolder());
    if (firstWrite == FirstWrite::CopyOfProgramFolder) {
        const QString inProgram = inProgramFolder(name);
        if (QFileInfo(inProgram).isFile())
            copyOfProgramFolder(inProgram, inData);
    }
    return inData;
}

QString checkedHelperFileToWrite(const QString& name, FirstWrite firstWrite)
{
    const QString path = helperFileToWrite(name, firstWrite);
    if (normalized(name).startsWith(u'/'))
        return path;
    const QString folder = dataFolder();
    QString why;
    if (!QFileInfo(folder).isDir())
        why = QStringLiteral("no existe y este usuario no puede crearla");
    else if (!QFileInfo::exists(path)
        && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        why = QStringLiteral("este usuario no puede escribir en ella");
    if (!why.isEmpty())
        throw RuntimeError(75,
            QStringLiteral("No se puede escribir en la carpeta de datos %1: %2.").arg(folder, why),
            QStringLiteral("FileNames"));
    return path;
}

bool mayWriteFileAndFolder(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0;
}

namespace {

// The system's entry for `account`; `room` holds its texts.
const passwd* accountEntry(uid_t account, passwd& entry, std::vector<char>& room)
{
    room.assign(16384, '\0');
    passwd* found = nullptr;
    if (::getpwuid_r(account, &entry, room.data(), room.size(), &found) != 0)
        return nullptr;
    return found;
}

// The groups of `account`, its primary one first, as the system's lists of accounts and groups
// tell them; none where the system knows no such account.
std::vector<gid_t> groupsOf(uid_t account)
{
    passwd entry = {};
    std::vector<char> room;
    if (!accountEntry(account, entry, room))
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

// In `id`, the account or group that the named entry `entry` of `tag` is for; false where the
// list does not say.
bool qualifierOf(acl_entry_t entry, acl_tag_t tag, unsigned& id)
{
    void* qualifier = acl_get_qualifier(entry);
    if (!qualifier)
        return false;
    id = tag == ACL_USER ? *static_cast<uid_t*>(qualifier) : *static_cast<gid_t*>(qualifier);
    acl_free(qualifier);
    return true;
}

// `access` as the access list `list` of the file (when it has one) tells it.
void readList(acl_t list, WriteAccess& access)
{
    if (!list)
        return;
    bool mask = true;
    std::vector<WriteAccess::Entry> users;
    std::vector<WriteAccess::Entry> groups;
    acl_entry_t entry = nullptr;
    for (int found = acl_get_entry(list, ACL_FIRST_ENTRY, &entry); found == 1;
         found = acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t permissions = nullptr;
        if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &permissions) != 0)
            continue;
        const bool writes = acl_get_perm(permissions, ACL_WRITE) == 1;
        if (tag == ACL_MASK) {
            mask = writes;
        } else if (tag == ACL_USER || tag == ACL_GROUP) {
            unsigned id = 0;
            if (!qualifierOf(entry, tag, id))
                continue;
            (tag == ACL_USER ? users : groups).push_back({ id, writes });
        } else if (tag == ACL_GROUP_OBJ) {
            access.groups.front().writes = writes;
        } else if (tag == ACL_OTHER) {
            access.othersWrite = writes;
        }
    }
    // Without named entries the list is the mode itself, which a mask entry is not part of.
    if (users.empty() && groups.empty())
        return;
    access.users = std::move(users);
    access.groups.insert(access.groups.end(), groups.begin(), groups.end());
    for (WriteAccess::Entry& e : access.users)
        e.writes = e.writes && mask;
    for (WriteAccess::Entry& e : access.groups)
        e.writes = e.writes && mask;
}

// `access` with the list `list`, which is then let go.
WriteAccess withList(WriteAccess access, acl_t list)
{
    readList(list, access);
    if (list)
        acl_free(list);
    return access;
}

} // namespace

bool WriteAccess::account(uid_t account) const
{
    if (account == 0 || account == owner)
        return true;
    for (const Entry& user : users) {
        if (user.id == account)
            return user.writes;
    }
    const std::vector<gid_t> own = groupsOf(account);
    bool member = false;
    for (const Entry& group : groups) {
        if (std::find(own.begin(), own.end(), gid_t(group.id)) == own.end())
            continue;
        if (group.writes)
            return true;
        member = true;
    }
    return !member && othersWrite;
}

bool WriteAccess::everyone() const
{
    const auto writes = [](const Entry& e) { return e.writes; };
    return othersWrite && std::all_of(users.begin(), users.end(), writes)
        && std::all_of(groups.begin(), groups.end(), writes);
}

bool WriteAccess::everyMemberOf(gid_t group) const
{
    if (everyone())
        return true;
    // A member named among the users is told by that entry alone.
    const auto writes = [](const Entry& e) { return e.writes; };
    return std::all_of(users.begin(), users.end(), writes)
        && std::any_of(groups.begin(), groups.end(),
            [&](const Entry& e) { return e.id == group && e.writes; });
}

WriteAccess writeAccess(const struct stat& file)
{
    WriteAccess access;
    access.owner = file.st_uid;
    access.groups = { { file.st_gid, (file.st_mode & S_IWGRP) != 0 } };
    access.othersWrite = file.st_mode & S_IWOTH;
    return access;
}

WriteAccess writeAccess(const struct stat& file, int descriptor)
{
    return withList(writeAccess(file), descriptor >= 0 ? acl_get_fd(descriptor) : nullptr);
}

WriteAccess writeAccess(const struct stat& file, const QString& path)
{
    return withList(
        writeAccess(file), acl_get_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS));
}

bool accountMayWrite(uid_t account, const struct stat& file)
{
    return writeAccess(file).account(account);
}

bool accountMayWrite(uid_t account, const struct stat& file, int descriptor)
{
    return writeAccess(file, descriptor).account(account);
}

namespace {

// An entry of `tag` (and `id`, for a named one) with the permissions `bits` (4 read, 2 write,
// 1 execute) added to `list`.
void addEntry(acl_t& list, acl_tag_t tag, unsigned id, unsigned bits)
{
    acl_entry_t entry = nullptr;
    acl_permset_t permissions = nullptr;
    if (acl_create_entry(&list, &entry) != 0 || acl_set_tag_type(entry, tag) != 0
        || acl_get_permset(entry, &permissions) != 0)
        return;
    if (tag == ACL_USER || tag == ACL_GROUP)
        acl_set_qualifier(entry, &id);
    // A new entry lets nothing.
    for (const acl_perm_t p : { ACL_READ, ACL_WRITE, ACL_EXECUTE }) {
        if (bits & unsigned(p))
            acl_add_perm(permissions, p);
    }
}

// The permission bits of `entry` (4 read, 2 write, 1 execute).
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

// The access list for this account's own file `made` beside `model`, whose list is `list`: each
// of the model's entries with what it lets under its mask, the model's owner named as a user
// and, when the file keeps another group, the model's group named as a group; null when it
// cannot be made.
acl_t madeLike(acl_t list, const struct stat& made, const struct stat& model)
{
    unsigned mask = 07;
    acl_entry_t entry = nullptr;
    for (int found = acl_get_entry(list, ACL_FIRST_ENTRY, &entry); found == 1;
         found = acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK)
            mask = bitsOf(entry);
    }
    acl_t result = acl_init(8);
    if (!result)
        return nullptr;
    for (int found = acl_get_entry(list, ACL_FIRST_ENTRY, &entry); found == 1;
         found = acl_get_entry(list, ACL_NEXT_ENTRY, &entry)) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &tag) != 0)
            continue;
        const unsigned bits = bitsOf(entry);
        unsigned id = 0;
        if ((tag == ACL_USER || tag == ACL_GROUP) && !qualifierOf(entry, tag, id))
            continue;
        switch (tag) {
        case ACL_USER_OBJ:
            addEntry(result, ACL_USER_OBJ, 0, bits);
            if (model.st_uid != made.st_uid)
                addEntry(result, ACL_USER, model.st_uid, bits);
            break;
        case ACL_USER:
            if (id != made.st_uid)
                addEntry(result, ACL_USER, id, bits & mask);
            break;
        case ACL_GROUP_OBJ:
            if (made.st_gid == model.st_gid) {
                addEntry(result, ACL_GROUP_OBJ, 0, bits & mask);
            } else {
                addEntry(result, ACL_GROUP_OBJ, 0, 0);
                addEntry(result, ACL_GROUP, model.st_gid, bits & mask);
            }
            break;
        case ACL_GROUP:
            addEntry(result, ACL_GROUP, id, bits & mask);
            break;
        case ACL_OTHER:
            addEntry(result, ACL_OTHER, 0, bits);
            break;
        default:
            break;
        }
    }
    if (acl_calc_mask(&result) != 0 || acl_valid(result) != 0) {
        acl_free(result);
        return nullptr;
    }
    return result;
}

} // namespace

bool giveWritersOf(
    int descriptor, const struct stat& made, const QString& model, const struct stat& modelStatus)
{
    struct stat now = made;
    if (now.st_gid != modelStatus.st_gid
        && ::fchown(descriptor, uid_t(-1), modelStatus.st_gid) == 0)
        now.st_gid = modelStatus.st_gid;
    const mode_t bits = modelStatus.st_mode & 0777;
    acl_t list = acl_get_file(QFile::encodeName(model).constData(), ACL_TYPE_ACCESS);
    bool listed = false;
    if (list && acl_equiv_mode(list, nullptr) == 1) {
        // Setting the list sets the mode's bits too.
        if (acl_t given = madeLike(list, now, modelStatus)) {
            listed = acl_set_fd(descriptor, given) == 0;
            acl_free(given);
        }
    }
    if (list)
        acl_free(list);
    if (!listed && (now.st_mode & 0777) != bits)
        ::fchmod(descriptor, bits);
    if (now.st_gid == modelStatus.st_gid || listed)
        return true;
    // The group's members are kept out only where the group lets them more than the others.
    const bool groupWrites = modelStatus.st_mode & S_IWGRP;
    const bool othersWrite = modelStatus.st_mode & S_IWOTH;
    return !groupWrites || othersWrite;
}

QString groupName(gid_t id)
{
    std::vector<char> room(16384, '\0');
    group entry = {};
    group* found = nullptr;
    if (::getgrgid_r(id, &entry, room.data(), room.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(id);
}

QString accountName(uid_t account)
{
    passwd entry = {};
    std::vector<char> room;
    if (accountEntry(account, entry, room))
        return QString::fromLocal8Bit(entry.pw_name);
    return QString::number(account);
}

namespace {

// The status of `folder`, true when it is a sticky one.
bool stickyFolder(const QString& folder, struct stat& st)
{
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && (st.st_mode & S_ISVTX);
}

} // namespace

QString whoMayRemove(uid_t owner, const QString& folder)
{
    struct stat st = {};
    if (!stickyFolder(folder, st))
        return QStringLiteral("quien pueda escribir su carpeta");
    QStringList names = { accountName(owner) };
    for (const uid_t other : { st.st_uid, uid_t(0) }) {
        if (!names.contains(accountName(other)))
            names << accountName(other);
    }
    return names.size() > 1 ? names.mid(0, names.size() - 1).join(QStringLiteral(", "))
            + QStringLiteral(" o ") + names.last()
                            : names.first();
}

bool mayReplaceIn(uid_t owner, const QString& folder)
{
    const uid_t self = ::geteuid();
    struct stat st = {};
    return self == 0 || self == owner || !stickyFolder(folder, st) || st.st_uid == self;
}

} // namespace FileNames
