/*
 * A connection object in the ADO style, whose public operations return false on failure and leave
 * the reason in m_lastError. Most of them start with begin(), which drops any pending failure,
 * checks that the connection is open and clears the collected provider errors. The actual work
 * goes to driver* hooks, and fail() then chooses which error to report. Recordsets that register
 * themselves are detached when the connection closes or is destroyed, and keep their client rows.
 */
#include "platform/AdoConnection.h"

#include "platform/AdoConnectionString.h"
#include "platform/AdoRecordset.h"
#include "platform/SqlParameters.h"

namespace {

const QString Source = QStringLiteral("Connection");

} // namespace

AdoConnection::AdoConnection() = default;

AdoConnection::~AdoConnection()
{
    detachRecordsets();
}

void AdoConnection::detachRecordsets()
{
    // Recordsets outliving their connection keep their client rows and lose the link.
    const QList<AdoRecordset*> recordsets = m_recordsets;
    // The loop runs over a copy, so connectionClosing() may change m_recordsets without disturbing
    // it.
    for (AdoRecordset* rs : recordsets)
        rs->connectionClosing();
}

bool AdoConnection::begin(bool mustBeOpen)
{
    m_pendingFailure.reset();
    // When the connection is closed, the error is set before m_errors is cleared, so errors
    // collected earlier stay there.
    if (mustBeOpen && !m_open)
        return failNow(AdoErrorNumber::InvalidConnection,
            QStringLiteral("No se puede usar la conexión para esta operación: está cerrada o no "
                           "es válida en este contexto."));
    m_errors.Clear();
    return true;
}

bool AdoConnection::failNow(int number, const QString& description)
{
    m_lastError = RuntimeError(number, description, Source);
    return false;
}

// The order is: a failure stored by failWith(), then the first collected provider error, then a
// generic one. A provider error numbered 0 is reported as AdoErrorNumber::Fail with its own
// description and source.
bool AdoConnection::fail()
{
    if (m_pendingFailure) {
        m_lastError = *m_pendingFailure;
        m_pendingFailure.reset();
    } else if (m_errors.Count() > 0) {
        const AdoError& first = m_errors.items().constFirst();
        m_lastError = RuntimeError(first.Number() ? first.Number() : AdoErrorNumber::Fail,
            first.Description(), first.Source());
    } else {
        m_lastError = RuntimeError(
            AdoErrorNumber::Fail, QStringLiteral("Error no especificado del proveedor."), Source);
    }
    return false;
}

// The stored failure takes the place of provider errors at the next fail(). begin(), Open() and
// Close() drop it, so it must be set after begin() has run.
void AdoConnection::failWith(int number, const QString& description)
{
    m_pendingFailure = RuntimeError(number, description, Source);
}

bool AdoConnection::Open(
    const QString& connectionString, const QString& userId, const QString& password, int)
{
    m_pendingFailure.reset();
    if (m_open)
        return failNow(AdoErrorNumber::ObjectOpen,
            QStringLiteral("No se permite esta operación si el objeto está abierto."));
    m_errors.Clear();
    // An empty string keeps the one set earlier through setConnectionString().
    if (!connectionString.isEmpty())
        m_connectionString = connectionString;
    if (!driverOpen(m_connectionString, userId, password))
        return fail();
    m_open = true;
    // The timeout is pushed to the driver only once the connection is open, since
    // setCommandTimeout() does so only while open.
    driverSetCommandTimeout(m_commandTimeout);
    return true;
}

bool AdoConnection::Close()
{
    m_pendingFailure.reset();
    if (!m_open)
        return failNow(AdoErrorNumber::ObjectClosed,
            QStringLiteral("No se permite esta operación si el objeto está cerrado."));
    detachRecordsets();
    driverClose();
    m_open = false;
    return true;
}

bool AdoConnection::setConnectionString(const QString& text)
{
    if (m_open)
        return failNow(AdoErrorNumber::ObjectOpen,
            QStringLiteral("No se permite esta operación si el objeto está abierto."));
    m_connectionString = text;
    return true;
}

void AdoConnection::setCommandTimeout(int seconds)
{
    // A negative value is clamped, so -5 is stored as 0.
    m_commandTimeout = qMax(0, seconds);
    if (m_open)
        driverSetCommandTimeout(m_commandTimeout);
}

bool AdoConnection::setDefaultDatabase(const QString& name)
{
    // While closed, the name is only stored. While open, the driver must accept it first, and on
    // refusal the stored name stays as it was.
    if (m_open) {
        if (!begin(true))
            return false;
        if (!driverSetDefaultDatabase(name))
            return fail();
    }
    m_defaultDatabase = name;
    return true;
}

bool AdoConnection::BeginTrans(bool delayedCommit)
{
    if (!begin(true))
        return false;
    driverDelayCommit(delayedCommit);
    return driverBeginTrans() || fail();
}

bool AdoConnection::CommitTrans()
{
    return begin(true) && (driverCommitTrans() || fail());
}

bool AdoConnection::RollbackTrans()
{
    return begin(true) && (driverRollbackTrans() || fail());
}

bool AdoConnection::Execute(
    const QString& commandText, const QList<Value>& parameters, qint64* recordsAffected)
{
    // The count is zeroed before begin(), so a call on a closed connection still reports 0.
    if (recordsAffected)
        *recordsAffected = 0;
    if (!begin(true))
        return false;
    qint64 affected = 0;
    const bool done = driverExecuteBound(commandText, parameters, &affected);
    if (recordsAffected)
        *recordsAffected = affected;
    return done || fail();
}

bool AdoConnection::driverExecuteBound(
    const QString& sql, const QList<Value>& parameters, qint64* recordsAffected)
{
    // When the values do not match the "?" marks, nothing runs. The error goes into m_errors, and
    // Execute's fail() then reports it as the first error.
    const std::optional<QString> text = SqlParameters::withLiterals(sql, parameters);
    if (!text) {
        m_errors.add(AdoError(AdoErrorNumber::Fail,
            QStringLiteral("Los %1 valores de la instrucción no corresponden a sus marcas \"?\": "
                           "no se ejecutó.")
                .arg(parameters.size()),
            QStringLiteral("HY000"), 0, Source));
        return false;
    }
    return driverExecute(*text, recordsAffected, nullptr);
}

bool AdoConnection::Execute(
    const QString& commandText, qint64* recordsAffected, int, AdoRecordset* rows)
{
    if (recordsAffected)
        *recordsAffected = 0;
    if (!begin(true))
        return false;
    std::unique_ptr<AdoCursor> cursor;
    qint64 affected = 0;
    // A recordset that is still open is closed first. If it cannot be closed, its error becomes
    // the connection's.
    if (rows && rows->State() == adStateOpen && !rows->Close()) {
        m_lastError = rows->LastError();
        return false;
    }
    const bool done = driverExecute(commandText, &affected, rows ? &cursor : nullptr);
    // A batch that failed part way still reports the rows its other statements changed.
    if (recordsAffected)
        *recordsAffected = affected;
    if (!done)
        return fail();
    // With no cursor back, no rows are opened. A cursor that does come back opens forward-only and
    // read-only, with the command as its source.
    if (rows && cursor) {
        rows->m_connection = this;
        rows->m_source = commandText;
        rows->m_cursorType = adOpenForwardOnly;
        rows->m_lockType = adLockReadOnly;
        if (!rows->openCursor(std::move(cursor), false)) {
            m_lastError = rows->LastError();
            return false;
        }
    }
    return true;
}

bool AdoConnection::OpenSchema(int schema, const QList<Value>& restrictions, AdoRecordset& into)
{
    // Unlike Execute(), an open recordset is refused here rather than closed.
    if (into.State() == adStateOpen)
        return failNow(AdoErrorNumber::ObjectOpen,
            QStringLiteral("No se permite esta operación si el objeto está abierto."));
    if (!begin(true))
        return false;
    std::unique_ptr<AdoCursor> cursor = driverOpenSchema(schema, restrictions);
    if (!cursor)
        return fail();
    into.m_connection = this;
    into.m_source.clear();
    into.m_cursorType = adOpenStatic;
    into.m_lockType = adLockReadOnly;
    if (!into.openCursor(std::move(cursor), true)) {
        m_lastError = into.LastError();
        return false;
    }
    return true;
}

RuntimeError AdoConnection::timeoutError(const RuntimeError& cause) const
{
    const AdoConnectionString text(m_connectionString);
    // The name is looked up under these keys, and the default database is used when none is found.
    // For example, with a timeout of 30 the message says 30 s, while the number and source of the
    // cause are kept.
    QString name = text.valueOf({ QStringLiteral("Database"), QStringLiteral("Initial Catalog"),
        QStringLiteral("Data Source"), QStringLiteral("DBQ") });
    if (name.isEmpty())
        name = m_defaultDatabase;
    return RuntimeError(cause.number(),
        QStringLiteral("La base de datos %1 está bloqueada por otro proceso: se esperó %2 s y no "
                       "se liberó.")
            .arg(name, QString::number(m_commandTimeout)),
        cause.source());
}

void AdoConnection::ReleaseMemory()
{
    if (m_open)
        driverReleaseMemory();
}

// These hooks do nothing here, and setting the default database always succeeds.
void AdoConnection::driverSetCommandTimeout(int) { }

void AdoConnection::driverReleaseMemory() { }

void AdoConnection::driverDelayCommit(bool) { }

bool AdoConnection::driverSetDefaultDatabase(const QString&)
{
    return true;
}

void AdoConnection::registerRecordset(AdoRecordset* rs)
{
    // A duplicate registration is ignored, so each recordset is told only once when the connection
    // closes.
    if (!m_recordsets.contains(rs))
        m_recordsets.append(rs);
}

void AdoConnection::unregisterRecordset(AdoRecordset* rs)
{
    m_recordsets.removeAll(rs);
}
