/*
 * Runs T-SQL text from the data layer against a SQLite file, using the sqlite3 handle that Qt's
 * QSQLITE driver opens. open() prepares the connection (extended result codes, custom functions,
 * foreign keys, cache size, journal), and close() rolls back and drops the kept statements before
 * the handle goes. A statement first tries runShaped, which reuses a prepared statement kept under
 * the text's shape; otherwise the translator's batch is run statement by statement in runList, and
 * queries become SqliteCursor objects that step rows on demand and convert each value by its
 * column's declared type. Each failure goes through reportError, which turns SQLite codes and
 * messages into server-style numbers, states and texts in m_errors. Temporary triggers that give
 * columns the server's length, date and bit rules are made lazily, before the first statement that
 * writes.
 */
#include "platform/qt/SqliteEngine.h"

#include <climits>
#include <utility>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

#include "platform/AdoTypes.h"
#include "platform/qt/SqlServerFunctions.h"
#include "platform/qt/SqliteJournalGuard.h"
#include "platform/qt/SqliteText.h"

namespace {

// Source name set on every AdoError this engine adds.
const QString ErrorSource = QStringLiteral("Proveedor SQLite");
// Alias the translator gives the rowid in updatable queries; when the query has it, SqliteCursor
// takes column 0 as the row key and leaves it out of columns().
const QString RowidColumn = QStringLiteral("rp_rowid__");
// Key column name that keyColumns() reports and that insertRow and keyCondition map back to
// SQLite's rowid.
const QString RowidKey = QStringLiteral("rowid");
// Texts whose translation is kept per connection, past which the kept ones are let go.
constexpr qsizetype MaxTranslations = 256;
// A text this long carries many rows (an insert of a batch): the same text hardly comes again, and
// kept it would hold its translation for nothing.
constexpr qsizetype MaxKeptText = 4096;

// Another connection holds the file: the answer once the busy time-out has passed.
bool isBusy(int rc)
{
    // Masking with 0xff keeps only the primary code, so extended variants such as
    // SQLITE_BUSY_SNAPSHOT or SQLITE_LOCKED_SHAREDCACHE count as busy too; extended codes are
    // switched on in open().
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// How a stored value is converted when read; Auto returns it in SQLite's own storage class.
enum class Kind
{
    Auto,
    Text,
    Int16,
    Int32,
    Int64,
    Bool,
    Currency,
    Numeric,
    Double,
    Single,
    Date,
    Bytes
};

// Defaults (adVarWChar, size 0, Auto) stand for a declaration that names no known type; scale is
// set only for DECIMAL and NUMERIC.
struct ColumnType
{
    int adoType = adVarWChar;
    qint64 size = 0;
    Kind kind = Kind::Auto;
    int scale = -1;
};

// The ADO type, size and value conversion of a column from its declared type.
ColumnType parseDeclaredType(const char* decl)
{
    // The declaration is trimmed and upper-cased, so "nvarchar(50)" and "NVARCHAR(50)" parse
    // alike.
    ColumnType c;
    const QString text = QString::fromUtf8(decl).trimmed().toUpper();
    // The base name is the leading run of letters, digits and underscores: "NVARCHAR(50)" gives
    // "NVARCHAR", "UNSIGNED BIG INT" gives "UNSIGNED".
    qsizetype n = 0;
    while (n < text.size() && (text.at(n).isLetterOrNumber() || text.at(n) == u'_'))
        ++n;
    const QString base = text.left(n);
    int length = -1;
    int scale = -1;
    // Arguments between the parentheses: "DECIMAL(18, 2)" gives length 18 and scale 2.
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = text.indexOf(u')', open);
        const QStringList args = text.mid(open + 1, close - open - 1).split(u',');
        bool ok = false;
        // A first argument that is not a number, such as MAX, leaves length at -1.
        length = args.value(0).trimmed().toInt(&ok);
        if (!ok)
            length = -1;
        if (args.size() > 1)
            scale = args.at(1).trimmed().toInt();
    }
    // "(MAX)" picks the long ADO types and an unlimited size.
    const bool max = text.contains(QLatin1String("(MAX)"));
    auto set = [&](int type, qint64 size, Kind kind) {
        c.adoType = type;
        c.size = size;
        c.kind = kind;
    };
    // Texts and binaries with no usable length get INT_MAX, which installColumnRules takes as
    // unlimited and gives no length rule; CHAR and NCHAR with no length get 1.
    if (base == u"VARCHAR")
        set(max ? adLongVarChar : adVarChar, max || length < 0 ? INT_MAX : length, Kind::Text);
    else if (base == u"NVARCHAR")
        set(max ? adLongVarWChar : adVarWChar, max || length < 0 ? INT_MAX : length, Kind::Text);
    else if (base == u"CHAR")
        set(adChar, length < 0 ? 1 : length, Kind::Text);
    else if (base == u"NCHAR")
        set(adWChar, length < 0 ? 1 : length, Kind::Text);
    else if (base == u"TEXT" || base == u"CLOB")
        set(adLongVarChar, INT_MAX, Kind::Text);
    else if (base == u"NTEXT")
        set(adLongVarWChar, INT_MAX, Kind::Text);
    else if (base == u"INT" || base == u"INTEGER")
        set(adInteger, 4, Kind::Int32);
    else if (base == u"SMALLINT")
        set(adSmallInt, 2, Kind::Int16);
    else if (base == u"TINYINT")
        set(adUnsignedTinyInt, 1, Kind::Int16);
    else if (base == u"BIGINT")
        set(adBigInt, 8, Kind::Int64);
    else if (base == u"BIT" || base == u"BOOLEAN")
        set(adBoolean, 2, Kind::Bool);
    else if (base == u"MONEY" || base == u"SMALLMONEY")
        set(adCurrency, 8, Kind::Currency);
    else if (base == u"DECIMAL" || base == u"NUMERIC") {
        set(adNumeric, 19, Kind::Numeric);
        // A DECIMAL with no scale, as "DECIMAL(10)", has scale 0.
        c.scale = scale < 0 ? 0 : scale;
    } else if (base == u"FLOAT" || base == u"DOUBLE")
        set(adDouble, 8, Kind::Double);
    else if (base == u"REAL")
        set(adSingle, 4, Kind::Single);
    else if (base == u"DATETIME" || base == u"SMALLDATETIME" || base == u"DATETIME2"
        || base == u"TIMESTAMP")
        set(adDBTimeStamp, 16, Kind::Date);
    else if (base == u"DATE")
        set(adDBDate, 6, Kind::Date);
    else if (base == u"VARBINARY" || base == u"BINARY")
        set(max ? adLongVarBinary : adVarBinary, max || length < 0 ? INT_MAX : length, Kind::Bytes);
    else if (base == u"IMAGE" || base == u"BLOB")
        set(adLongVarBinary, INT_MAX, Kind::Bytes);
    else if (text.contains(QLatin1String("INT")))
        set(adInteger, 4, Kind::Int32);
    else if (text.contains(QLatin1String("CHAR")) || text.contains(QLatin1String("TEXT")))
        set(adVarWChar, length < 0 ? INT_MAX : length, Kind::Text);
    else if (text.contains(QLatin1String("REAL")) || text.contains(QLatin1String("FLOA"))
        || text.contains(QLatin1String("DOUB")))
        set(adDouble, 8, Kind::Double);
    // A declaration matching nothing stays Auto, and SqliteCursor::start() then takes the ADO type
    // from the first row's value.
    return c;
}

// The same, for every column of every cursor: a schema declares a handful of types, each parsed
// once.
ColumnType declaredType(const char* decl)
{
    // Expression columns have no declared type, so sqlite3_column_decltype gives null; they come
    // out Auto.
    if (!decl || !*decl)
        return ColumnType();
    // One table per thread, so no locking; keyed by the declared text.
    thread_local QHash<QByteArray, ColumnType> parsed;
    // The lookup wraps the caller's bytes without copying them.
    const auto known = parsed.constFind(QByteArray::fromRawData(decl, qsizetype(qstrlen(decl))));
    if (known != parsed.cend())
        return known.value();
    // A schema that declares hundreds of types starts the list again.
    if (parsed.size() >= 256)
        parsed.clear();
    const ColumnType c = parseDeclaredType(decl);
    // The key is copied here, since decl belongs to the statement or caller and may not outlive
    // it.
    parsed.insert(QByteArray(decl), c);
    return c;
}

QString columnText(sqlite3_stmt* stmt, int i)
{
    // The text is asked for before its byte count, the order SQLite requires for the count to
    // match the UTF-8 text returned.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt, i));
}

// Storage-class conversion: an integer that fits 32 bits comes as qint32, so 5 gives qint32 and
// 3000000000 gives qint64; TEXT falls to the default branch (NULL is handled by columnValue).
Value autoValue(sqlite3_stmt* stmt, int i, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, i);
        if (v >= INT_MIN && v <= INT_MAX)
            return Value(qint32(v));
        return Value(v);
    }
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB:
        return Value(QByteArray(
            static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    default:
        return Value(columnText(stmt, i));
    }
}

Value columnValue(sqlite3_stmt* stmt, int i, const ColumnType& type)
{
    // NULL is null whatever the declared kind.
    const int storage = sqlite3_column_type(stmt, i);
    if (storage == SQLITE_NULL)
        return Value::null();
    const bool number = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    // Each kind converts only storage that fits it; a mismatch (text stored in an INT column, a
    // number in a DATE column) breaks out to autoValue and comes back as stored.
    switch (type.kind) {
    case Kind::Text:
        if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
            return Value(columnText(stmt, i));
        return Value(columnText(stmt, i));
    case Kind::Int32:
        if (storage == SQLITE_INTEGER)
            return Value(qint32(sqlite3_column_int64(stmt, i)));
        break;
    case Kind::Int16:
        if (storage == SQLITE_INTEGER)
            return Value(qint16(sqlite3_column_int(stmt, i)));
        break;
    case Kind::Int64:
        if (storage == SQLITE_INTEGER)
            return Value(qint64(sqlite3_column_int64(stmt, i)));
        break;
    case Kind::Bool:
        // Any nonzero number is true, so 0.5 reads as true.
        if (number)
            return Value(sqlite3_column_double(stmt, i) != 0);
        // Text is taken only as 'true' or 'false' in any case, spaces trimmed; other text breaks
        // out and comes back as text.
        if (storage == SQLITE_TEXT) {
            const QString text = columnText(stmt, i).trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return Value(true);
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return Value(false);
        }
        break;
    case Kind::Currency:
    case Kind::Numeric:
        if (number) {
            // A NUMERIC declared with more than four decimals comes as a double, not as Currency.
            if (type.kind == Kind::Numeric && type.scale > 4)
                return Value(sqlite3_column_double(stmt, i));
            // A number beyond what money holds comes as a double: it fails where it is used
            // as money, naming the value.
            if (storage == SQLITE_INTEGER) {
                // An integer inside plus or minus LLONG_MAX / Currency::Scale goes through
                // fromInteger; a larger one, or a float, tries fromDouble.
                const qint64 n = sqlite3_column_int64(stmt, i);
                if (n <= LLONG_MAX / Currency::Scale && n >= -LLONG_MAX / Currency::Scale)
                    return Value(Currency::fromInteger(n));
            }
            if (const auto c = Currency::fromDouble(sqlite3_column_double(stmt, i)))
                return Value(*c);
            return Value(sqlite3_column_double(stmt, i));
        }
        if (storage == SQLITE_TEXT) {
            if (const auto c = Currency::fromString(columnText(stmt, i)))
                return Value(*c);
        }
        break;
    case Kind::Double:
        if (number)
            return Value(sqlite3_column_double(stmt, i));
        break;
    case Kind::Single:
        if (number)
            return Value(float(sqlite3_column_double(stmt, i)));
        break;
    case Kind::Date:
        if (storage == SQLITE_TEXT) {
            // A date comes only from text that parseSqlDateTime accepts; it is rebuilt from its
            // date and time parts alone.
            const QDateTime when = parseSqlDateTime(columnText(stmt, i));
            if (when.isValid())
                return Value(QDateTime(when.date(), when.time()));
        }
        break;
    case Kind::Bytes:
    case Kind::Auto:
        break;
    }
    return autoValue(stmt, i, storage);
}

// Rows of one prepared statement, read as they are asked for.
class SqliteCursor final : public AdoCursor
{
public:
    // rowid true means column 0 holds the rowid; m_first then skips it. A non-empty shape means
    // the statement came from the cache and goes back to it.
    SqliteCursor(SqliteEngine* engine, sqlite3_stmt* stmt, bool rowid, QString table,
        std::weak_ptr<SqliteStatementCache> cache = {}, QByteArray shape = {})
        : m_engine(engine)
        , m_stmt(stmt)
        , m_first(rowid ? 1 : 0)
        , m_table(std::move(table))
        , m_cache(std::move(cache))
        , m_shape(std::move(shape))
    {
    }
    ~SqliteCursor() override
    {
        // The cache is held weakly: close() replaces m_statements, so a cursor that outlives the
        // connection's cache finds nothing to lock and finalizes the statement instead.
        const std::shared_ptr<SqliteStatementCache> cache = m_cache.lock();
        if (cache && !m_shape.isEmpty())
            cache->keep(m_shape, m_stmt);
        else
            sqlite3_finalize(m_stmt);
    }

    // Reads the first row (expression columns take their type from it). False on an error.
    bool start()
    {
        // Stepping here lets expression columns take their type from the first row; the row is
        // then kept pending for the first fetch().
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_pending = true;
        } else if (rc == SQLITE_DONE) {
            m_done = true;
        } else {
            m_engine->reportError(rc);
            return false;
        }
        const int count = sqlite3_column_count(m_stmt);
        // Columns start at m_first, so the rowid column appears neither in columns() nor in the
        // values of a row.
        for (int i = m_first; i < count; ++i) {
            ColumnType type = declaredType(sqlite3_column_decltype(m_stmt, i));
            if (type.kind == Kind::Auto) {
                // With no rows every Auto column reads as NULL here and becomes adVarWChar of
                // 4000.
                switch (m_pending ? sqlite3_column_type(m_stmt, i) : SQLITE_NULL) {
                case SQLITE_INTEGER:
                    type.adoType = adInteger;
                    type.size = 4;
                    break;
                case SQLITE_FLOAT:
                    type.adoType = adDouble;
                    type.size = 8;
                    break;
                case SQLITE_BLOB:
                    type.adoType = adLongVarBinary;
                    type.size = INT_MAX;
                    break;
                default:
                    type.adoType = adVarWChar;
                    type.size = 4000;
                    break;
                }
            }
            m_types.append(type);
            m_columns.append(
                { QString::fromUtf8(sqlite3_column_name(m_stmt, i)), type.adoType, type.size });
        }
        return true;
    }

    const QList<AdoColumn>& columns() const override { return m_columns; }

    // The first call returns the row start() already stepped; later calls step again.
    bool fetch(AdoRow& row) override
    {
        if (m_done)
            return false;
        if (!m_pending) {
            const int rc = sqlite3_step(m_stmt);
            if (rc != SQLITE_ROW) {
                m_done = true;
                if (rc != SQLITE_DONE) {
                    m_failed = true;
                    m_engine->reportError(rc);
                }
                // The reset at the end, after rows or on an error, ends the statement's read so
                // that it holds no lock while the cursor lives on.
                sqlite3_reset(m_stmt);
                return false;
            }
        }
        m_pending = false;
        const int n = int(m_types.size());
        // Value i is column i + m_first, matching m_types and m_columns.
        row.values.resize(n);
        for (int i = 0; i < n; ++i)
            row.values[i] = columnValue(m_stmt, i + m_first, m_types.at(i));
        if (m_first) {
            row.key.resize(1);
            // The key is the rowid as qint64, the form updateRow and deleteRow bind back.
            row.key[0] = Value(qint64(sqlite3_column_int64(m_stmt, 0)));
        } else {
            row.key.clear();
        }
        return true;
    }

    // True only after a step past the first failed; a failure in start() is reported by its return
    // value.
    bool failed() const override { return m_failed; }
    QString baseTable() const override { return m_table; }
    QStringList keyColumns() const override
    {
        return m_first ? QStringList { RowidKey } : QStringList();
    }

private:
    // Not owned; errors are reported through it.
    SqliteEngine* m_engine;
    sqlite3_stmt* m_stmt;
    int m_first;
    QString m_table;
    std::weak_ptr<SqliteStatementCache> m_cache;
    QByteArray m_shape;
    QList<AdoColumn> m_columns;
    QList<ColumnType> m_types;
    bool m_pending = false;
    bool m_done = false;
    bool m_failed = false;
};

// Embedded double quotes are doubled: my"t becomes "my""t".
QString quoteName(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The table a constraint message names ("UNIQUE constraint failed: T.col").
QString tableInMessage(const QString& message)
{
    const qsizetype colon = message.lastIndexOf(u':');
    if (colon < 0)
        return QString();
    QString rest = message.mid(colon + 1).trimmed();
    const qsizetype dot = rest.indexOf(u'.');
    return dot < 0 ? rest : rest.left(dot);
}

// These native numbers decide both the notice reportError appends and whether runList goes on
// after a failed statement.
bool isConstraintNative(int native)
{
    return native == 2627 || native == 547 || native == 515;
}

// rp_truncated('table'): called by the column rules when they cut a text, so that the statement
// ends with the server's truncation warning.
void noteTruncation(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The user data is the engine's m_truncatedTable (registered in open()); stepToEnd clears it
    // before a statement and reads it after.
    auto* table = static_cast<QString*>(sqlite3_user_data(context));
    *table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    sqlite3_result_null(context);
}

} // namespace

SqliteEngine::SqliteEngine(AdoErrors& errors)
    : QtDbEngine(errors, "sqlite")
{
}

SqliteEngine::~SqliteEngine()
{
    // Closing here rolls back an open transaction and releases the handle and Qt connection.
    close();
}

void SqliteEngine::reportError(int rc)
{
    // The extended code is read from the handle because rc may be only the primary code; without a
    // handle rc and an empty message are used.
    const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    int number = AdoErrorNumber::ErrorsInCommand;
    int native = 0;
    QString state = QStringLiteral("42000");
    QString text = message;
    // The tests run in order: constraint codes first, then busy, then file failures, then the text
    // of SQLite's message.
    if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE
        || extended == SQLITE_CONSTRAINT_ROWID) {
        native = SqlNativeError::DuplicateKey;
        number = AdoErrorNumber::IntegrityViolation;
        state = QStringLiteral("23000");
        text = QStringLiteral("Infracción de la restricción de clave única: no se puede insertar "
                              "una clave duplicada en el objeto '%1'. (%2)")
                   .arg(tableInMessage(message), message);
    } else if (extended == SQLITE_CONSTRAINT_FOREIGNKEY || extended == SQLITE_CONSTRAINT_CHECK
        || extended == SQLITE_CONSTRAINT_TRIGGER || (rc & 0xff) == SQLITE_CONSTRAINT) {
        if (extended == SQLITE_CONSTRAINT_NOTNULL) {
            native = SqlNativeError::CannotInsertNull;
            text = QStringLiteral("No se puede insertar el valor NULL en la columna. (%1)")
                       .arg(message);
        } else {
            native = SqlNativeError::ConstraintConflict;
            text = QStringLiteral("La instrucción entra en conflicto con una restricción de "
                                  "clave externa o de comprobación. (%1)")
                       .arg(message);
        }
        number = AdoErrorNumber::IntegrityViolation;
        state = QStringLiteral("23000");
    } else if (isBusy(rc)) {
        native = 1222;
        number = int(0x80040E31u);
        state = QStringLiteral("HYT00");
        text = QStringLiteral("Se agotó el tiempo de espera: la base de datos está ocupada. (%1)")
                   .arg(message);
    } else if (const QString refused = SqliteJournalGuard::refusalOf(m_db),
               failure = m_file.failureText(rc, refused);
               !failure.isEmpty()) {
        // The sentence says all the operator can act on; SQLite's English adds nothing to it.
        number = AdoErrorNumber::Fail;
        state = QStringLiteral("HY000");
        text = failure;
        // A file refused beside the database bears the open's mark for it: no caller is to take
        // it for a lost link and connect again, only to find the same file there.
        if (!refused.isEmpty())
            native = SqlNativeError::InaccessibleFiles;
    } else if (message.startsWith(u"La conversión de texto a fecha falló")) {
        native = 241;
        state = QStringLiteral("22007");
    } else if (message.startsWith(QLatin1String("no such table"))) {
        native = 208;
        number = AdoErrorNumber::NoTable;
        state = QStringLiteral("42S02");
        text = QStringLiteral("El nombre de objeto no es válido. (%1)").arg(message);
    } else if (message.startsWith(QLatin1String("no such column"))) {
        native = 207;
        state = QStringLiteral("42S22");
        text = QStringLiteral("El nombre de columna no es válido. (%1)").arg(message);
    } else if (message.contains(QLatin1String("syntax error"))) {
        native = 102;
        text = QStringLiteral("Sintaxis incorrecta. (%1)").arg(message);
    } else if ((rc & 0xff) != SQLITE_ERROR) {
        number = AdoErrorNumber::Fail;
        state = QStringLiteral("HY000");
    }
    // This error is always added; a constraint refusal adds a second one after it.
    m_errors.add(AdoError(number, text, state, native, ErrorSource));
    // The server follows a refused row with the notice that the statement ended.
    if (isConstraintNative(native))
        m_errors.add(AdoError(number, QStringLiteral("Se terminó la instrucción."),
            QStringLiteral("01000"), SqlNativeError::StatementTerminated, ErrorSource));
}

bool SqliteEngine::open(const QString& path)
{
    // Every refusal at open carries state 08004; the native number depends on whether m_file
    // refused a file planted beside the database.
    const auto refuse = [&](const QString& text) {
        m_errors.add(AdoError(AdoErrorNumber::Fail, text, QStringLiteral("08004"),
            m_file.plantedFileRefused() ? SqlNativeError::InaccessibleFiles : 4060, ErrorSource));
        return false;
    };
    if (const QString refusal = m_file.refusal(path); !refusal.isEmpty())
        return refuse(refusal);
    {
        // The block ends the local QSqlDatabase before m_db is checked; only the raw handle is
        // kept.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_file.databaseName());
        db.setConnectOptions(m_file.connectOptions());
        if (!db.open()) {
            refuse(m_file.openFailure(db.lastError().text()));
            // The local copy is dropped before removeConnection so the connection is no longer in
            // use when it is removed.
            db = QSqlDatabase();
            removeConnection();
            return false;
        }
        // Qt's SQLite driver hands its handle as a QVariant of type "sqlite3*"; any other type
        // leaves m_db null.
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
    }
    if (!m_db) {
        m_errors.add(AdoError(AdoErrorNumber::Fail,
            QStringLiteral("El controlador SQLite no entrega su conexión."),
            QStringLiteral("HY000"), 0, ErrorSource));
        close();
        return false;
    }
    // Extended codes let reportError tell unique, foreign-key, check and NOT NULL failures apart.
    sqlite3_extended_result_codes(m_db, 1);
    if (const QString refusal = m_file.firstReadRefusal(m_db); !refusal.isEmpty()) {
        refuse(refusal);
        close();
        return false;
    }
    registerSqliteText(m_db);
    registerSqlServerFunctions(m_db);
    // The engine's own field is the function's user data, so noteTruncation writes straight into
    // m_truncatedTable.
    sqlite3_create_function_v2(m_db, "rp_truncated", 1, SQLITE_UTF8, &m_truncatedTable,
        &noteTruncation, nullptr, nullptr, nullptr);
    exec("PRAGMA foreign_keys = ON");
    // A report in another order than the rows' own (by description, say) searches an index for
    // every row, and with SQLite's default cache of 2 MB it reads the same pages of a large file
    // again and again. 16 MB holds the index's upper levels and the pages near the rows read last;
    // the rest the system's file cache serves. The cache only grows as pages are read, so a small
    // file costs no more, and a large one costs the window no more than a middle-sized one.
    exec("PRAGMA cache_size = -16384");
    m_file.openJournal(m_db);
    sqlite3_stmt* setting = nullptr;
    // The level is read after openJournal, so endDelayedCommit restores the level the journal set.
    if (sqlite3_prepare_v2(m_db, "PRAGMA synchronous", -1, &setting, nullptr) == SQLITE_OK
        && sqlite3_step(setting) == SQLITE_ROW)
        m_synchronous = sqlite3_column_int(setting, 0);
    sqlite3_finalize(setting);
    // The column rules are made by the first statement that writes (see prepare()): a
    // connection that only reads opens without them.
    m_rules = RulesState::None;
    m_errors.Clear();
    return true;
}

void SqliteEngine::close()
{
    // ROLLBACK is sent only when SQLite is still inside a transaction; a count left over after
    // SQLite ended it by itself just resets.
    if (m_transactionCount > 0 && m_db && !sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
    m_transactionCount = 0;
    m_rules = RulesState::None;
    // Kept statements hold the connection open: they go before it closes.
    m_statements = std::make_shared<SqliteStatementCache>();
    m_schemaRows.clear();
    m_schemaVersion = -1;
    // The journal is closed while the handle is still set; m_db is cleared after it.
    m_file.closeJournal(m_db);
    m_db = nullptr;
    removeConnection();
}

void SqliteEngine::releaseMemory()
{
    // Frees the connection's cache pages not in use; the connection stays open.
    if (m_db)
        sqlite3_db_release_memory(m_db);
}

bool SqliteEngine::exec(const char* sql)
{
    char* message = nullptr;
    // SQLite's message is freed unread; reportError reads the same text from sqlite3_errmsg.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        reportError(rc);
        return false;
    }
    return true;
}

sqlite3_stmt* SqliteEngine::prepare(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed so SQLite needs no terminator; only the first statement of the
    // text is prepared.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        reportError(rc);
        // On failure stmt may be null, which sqlite3_finalize accepts.
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // An empty text gives a null stmt and no error; only a statement that writes, read-only ones
    // never, brings on the column rules.
    if (stmt && m_rules != RulesState::Made && !sqlite3_stmt_readonly(stmt))
        ensureColumnRules();
    return stmt;
}

// Made before the first statement that writes; the statement already prepared is prepared again
// by SQLite when it runs, with the new triggers. Triggers made inside a transaction go when it is
// rolled back, so until a write finds them outside any transaction they are looked for again.
void SqliteEngine::ensureColumnRules()
{
    // Uncertain means rules were made inside a transaction: they are looked for among the
    // temporary triggers named rp_* before any are made again.
    if (m_rules == RulesState::Uncertain) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(m_db,
            "SELECT count(*) FROM sqlite_temp_master WHERE type = 'trigger' "
            "AND name GLOB 'rp_*'",
            -1, &stmt, nullptr);
        const bool present
            = stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
        sqlite3_finalize(stmt);
        if (present) {
            // Found outside a transaction they are known to stay; found inside one the state stays
            // Uncertain, to be checked at the next write.
            if (sqlite3_get_autocommit(m_db))
                m_rules = RulesState::Made;
            return;
        }
    }
    const int made = installColumnRules();
    // Inside BEGIN with 3 triggers made the state is Uncertain until commitTrans; no triggers
    // made, or made outside a transaction, gives Made.
    m_rules = made > 0 && !sqlite3_get_autocommit(m_db) ? RulesState::Uncertain : RulesState::Made;
}

bool SqliteEngine::stepToEnd(sqlite3_stmt* stmt)
{
    // Cleared first, so only this statement's triggers can set the truncation warning.
    m_truncatedTable.clear();
    int rc;
    // Result rows are stepped through and discarded.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE) {
        reportError(rc);
        return false;
    }
    // The warning, number 0 with state 01004, is added only when the statement succeeded.
    if (!m_truncatedTable.isEmpty())
        m_errors.add(AdoError(0,
            QStringLiteral("Los datos de texto o binarios se truncaron al largo de la columna "
                           "(tabla %1).")
                .arg(m_truncatedTable),
            QStringLiteral("01004"), SqlNativeError::StringTruncated, ErrorSource));
    return true;
}

bool SqliteEngine::bindAll(sqlite3_stmt* stmt, const QList<Value>& values)
{
    // SQLite parameters count from 1, so value i binds to parameter i + 1.
    for (int i = 0; i < values.size(); ++i)
        SqliteStatementCache::bind(stmt, i + 1, values.at(i));
    return true;
}

void SqliteEngine::syncTransactionCount()
{
    // The engine ends a transaction by itself on some failures.
    if (m_transactionCount > 0 && sqlite3_get_autocommit(m_db)) {
        m_transactionCount = 0;
        endDelayedCommit();
    }
}

void SqliteEngine::endDelayedCommit()
{
    // Runs only if beginTrans lowered the sync level for this transaction.
    if (!m_delayed)
        return;
    m_delayed = false;
    exec(QStringLiteral("PRAGMA synchronous = %1").arg(m_synchronous).toLatin1().constData());
}

bool SqliteEngine::beginTrans()
{
    syncTransactionCount();
    // The write lock is taken at once: a transaction that read first and wrote later could find
    // another connection's commit in between and fail without waiting for it, where taken here
    // it is waited for as any busy database is.
    const bool delay = std::exchange(m_delayNext, false);
    // Nested calls only raise the count: only the outermost one sends BEGIN IMMEDIATE.
    if (m_transactionCount == 0) {
        // The setting cannot change inside a transaction. With the write-ahead journal a commit
        // without its sync is still atomic; the next synced commit makes it durable too.
        if (delay) {
            exec("PRAGMA synchronous = NORMAL");
            m_delayed = true;
        }
        if (!exec("BEGIN IMMEDIATE")) {
            // A BEGIN that fails puts the sync level back at once.
            endDelayedCommit();
            return false;
        }
    }
    ++m_transactionCount;
    return true;
}

bool SqliteEngine::commitTrans()
{
    // The count is matched to SQLite's own state first, so a COMMIT after SQLite ended the
    // transaction by itself gets the error below.
    syncTransactionCount();
    if (m_transactionCount == 0) {
        m_errors.add(AdoError(AdoErrorNumber::ErrorsInCommand,
            QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN "
                           "TRANSACTION."),
            QStringLiteral("25000"), 3902, ErrorSource));
        return false;
    }
    // Only the outermost commit sends COMMIT; inner ones just lower the count.
    if (m_transactionCount == 1) {
        // A failed COMMIT leaves the count unchanged, so the transaction is still open to be
        // committed again or rolled back.
        if (!exec("COMMIT"))
            return false;
        endDelayedCommit();
        // Rules made inside the transaction are kept from now on.
        if (m_rules == RulesState::Uncertain)
            m_rules = RulesState::Made;
    }
    --m_transactionCount;
    return true;
}

bool SqliteEngine::rollbackTrans()
{
    syncTransactionCount();
    if (m_transactionCount == 0) {
        m_errors.add(AdoError(AdoErrorNumber::ErrorsInCommand,
            QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN "
                           "TRANSACTION."),
            QStringLiteral("25000"), 3903, ErrorSource));
        return false;
    }
    // A rollback at any depth ends the whole transaction: the count goes straight to zero.
    m_transactionCount = 0;
    const bool done = exec("ROLLBACK");
    endDelayedCommit();
    return done;
}

std::optional<bool> SqliteEngine::runShaped(
    const QString& sql, const QList<Value>& bound, qint64& affected)
{
    // nullopt means the shape path does not take this text and the caller goes on to the
    // translator; false means it took the text and the text failed.
    const std::optional<SqliteStatementCache::Write> shape
        = m_shapeStatements ? m_statements->shape(sql, bound) : std::nullopt;
    if (!shape)
        return std::nullopt;
    const QByteArray text = m_statements->translation(sql, *shape);
    if (text.isEmpty())
        return std::nullopt;
    sqlite3_stmt* stmt = m_statements->take(text);
    if (!stmt) {
        // A shape SQLite refuses is no fault of the statement: its own text says what is wrong.
        // A file another process holds fails any text the same: that is told, not tried again.
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr);
        // A translation that fails to prepare, returns columns, or has a parameter count other
        // than the shape's values is refused, so that shape is not tried again.
        if (rc != SQLITE_OK || !stmt || sqlite3_column_count(stmt) > 0
            || sqlite3_bind_parameter_count(stmt) != shape->values.size()) {
            sqlite3_finalize(stmt);
            // Busy is reported and not refused: the same text works once the other process lets
            // the file go.
            if (isBusy(rc)) {
                reportError(rc);
                return false;
            }
            m_statements->refuse(shape->key);
            return std::nullopt;
        }
    }
    // Also on a statement kept from before: rules made in a transaction that was rolled back
    // went with it.
    if (m_rules != RulesState::Made)
        ensureColumnRules();
    // The shape's own values are bound, not the caller's list as given.
    SqliteStatementCache::bind(stmt, *shape);
    const bool ok = stepToEnd(stmt);
    if (ok)
        affected += sqlite3_changes(m_db);
    // The statement is kept for the next text of the same shape whether or not it succeeded.
    m_statements->keep(text, stmt);
    return ok;
}

bool SqliteEngine::runSql(const QString& sql, qint64& affected, std::unique_ptr<AdoCursor>* rows)
{
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt)
        return false;
    // Only the first statement returning columns becomes the cursor, and only when the caller
    // asked for rows; later result statements are stepped and discarded.
    if (rows && !*rows && sqlite3_column_count(stmt) > 0) {
        auto cursor = std::make_unique<SqliteCursor>(this, stmt, false, QString());
        // If start() fails the cursor is destroyed and, having no cache, finalizes the statement.
        if (!cursor->start())
            return false;
        *rows = std::move(cursor);
        return true;
    }
    const bool ok = stepToEnd(stmt);
    if (ok && !sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) == 0) {
        // Only changes of INSERT, UPDATE, DELETE or REPLACE are counted: eight characters cover
        // "REPLACE" and its leading spaces are trimmed.
        const QString head = sql.left(8).trimmed().toUpper();
        if (head.startsWith(u"INSERT") || head.startsWith(u"UPDATE") || head.startsWith(u"DELETE")
            || head.startsWith(u"REPLACE"))
            affected += sqlite3_changes(m_db);
    }
    sqlite3_finalize(stmt);
    return ok;
}

// Runs a translated batch. A refused row (duplicate key, constraint, truncation) ends only its
// statement and the batch goes on, as on the server; any other failure ends the batch.
bool SqliteEngine::runList(const QList<TsqlStatement>& list, qint64& affected,
    std::unique_ptr<AdoCursor>* rows, bool& stop)
{
    bool ok = true;
    for (const TsqlStatement& st : list) {
        if (stop)
            break;
        // Errors added from here on belong to this statement; the first one decides below whether
        // the batch goes on.
        const int errorsBefore = m_errors.Count();
        bool done = true;
        switch (st.kind) {
        case TsqlStatement::Kind::Sql:
            done = runSql(st.sql, affected, rows);
            break;
        case TsqlStatement::Kind::Begin:
            done = beginTrans();
            break;
        case TsqlStatement::Kind::Commit:
            done = commitTrans();
            break;
        case TsqlStatement::Kind::Rollback:
            done = rollbackTrans();
            break;
        case TsqlStatement::Kind::IfExists: {
            sqlite3_stmt* stmt = prepare(st.sql);
            if (!stmt) {
                done = false;
                break;
            }
            // The condition's first column of its first row decides; a query with no row is an
            // error.
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW) {
                reportError(rc);
                sqlite3_finalize(stmt);
                done = false;
                break;
            }
            const bool holds = sqlite3_column_int(stmt, 0) != 0;
            sqlite3_finalize(stmt);
            // The chosen branch shares stop and affected, so a failure inside it that is not a
            // constraint ends the whole batch.
            done = runList(holds ? st.then : st.otherwise, affected, rows, stop);
            break;
        }
        }
        if (!done) {
            ok = false;
            const int native
                = m_errors.Count() > errorsBefore ? m_errors.Item(errorsBefore).NativeError() : 0;
            // A statement that failed with no error added counts as native 0 and stops the batch.
            if (!isConstraintNative(native))
                stop = true;
        }
    }
    return ok;
}

bool SqliteEngine::execute(
    const QString& sql, qint64* recordsAffected, std::unique_ptr<AdoCursor>* rows)
{
    qint64 affected = 0;
    // The shape path gets no bound values here; the translator runs only when it declines the
    // text.
    std::optional<bool> ok = runShaped(sql, {}, affected);
    if (!ok) {
        const TsqlTranslator::Batch batch = translated(sql);
        if (!batch.error.isEmpty()) {
            m_errors.add(AdoError(AdoErrorNumber::ErrorsInCommand, batch.error,
                QStringLiteral("42000"), 0, ErrorSource));
            return false;
        }
        bool stop = false;
        ok = runList(batch.statements, affected, rows, stop);
    }
    if (recordsAffected)
        *recordsAffected = affected;
    // ok holds a value on both paths by now.
    return *ok;
}

std::optional<bool> SqliteEngine::executeBound(
    const QString& sql, const QList<Value>& parameters, qint64* recordsAffected)
{
    qint64 affected = 0;
    // When the shape path declines the text, nullopt goes back and recordsAffected is left
    // untouched.
    const std::optional<bool> ok = runShaped(sql, parameters, affected);
    if (ok && recordsAffected)
        *recordsAffected = affected;
    return ok;
}

std::unique_ptr<AdoCursor> SqliteEngine::openCursor(const QString& sql, bool updatable)
{
    // An updatable cursor asks the translator for the rowid under RowidColumn, so rows can be
    // found again for update and delete.
    TsqlTranslator::Query query = translatedQuery(sql, updatable ? RowidColumn : QString());
    if (!query.error.isEmpty()) {
        m_errors.add(AdoError(
            AdoErrorNumber::ErrorsInCommand, query.error, QStringLiteral("42000"), 0, ErrorSource));
        return nullptr;
    }
    QByteArray shape;
    sqlite3_stmt* stmt = prepareQuery(query.sql, shape);
    // A file another process holds (its schema unreadable under the old journal) fails the
    // same without the rowid: tried again it would wait the whole time-out once more.
    if (!stmt && query.hasRowid && !isBusy(sqlite3_errcode(m_db))) {
        // A view has no rowid: its rows can be added (INSTEAD OF triggers) but not found again.
        m_errors.Clear();
        // The error from the first try is cleared so that only the retry's outcome is reported.
        query = translatedQuery(sql, QString());
        stmt = prepareQuery(query.sql, shape);
    }
    if (!stmt)
        return nullptr;
    // A statement from the cache goes back to it even though it returns no rows.
    if (sqlite3_column_count(stmt) == 0) {
        if (shape.isEmpty())
            sqlite3_finalize(stmt);
        else
            m_statements->keep(shape, stmt);
        m_errors.add(AdoError(AdoErrorNumber::ErrorsInCommand,
            QStringLiteral("La instrucción no devuelve filas."), QStringLiteral("42000"), 0,
            ErrorSource));
        return nullptr;
    }
    auto cursor = std::make_unique<SqliteCursor>(
        this, stmt, query.hasRowid, updatable ? query.table : QString(), m_statements, shape);
    if (!cursor->start())
        return nullptr;
    return cursor;
}

// The program sends the same statements again and again (its settings, the buffer's clearing,
// the report names of each voucher): each text is translated once.
TsqlTranslator::Batch SqliteEngine::translated(const QString& sql)
{
    const auto kept = m_batches.constFind(sql);
    if (kept != m_batches.constEnd())
        return *kept;
    TsqlTranslator::Batch batch = TsqlTranslator::translate(sql);
    // A text over 4096 characters is translated each time, never kept.
    if (sql.size() > MaxKeptText)
        return batch;
    // When 256 are kept the whole table is emptied at once, not the oldest alone.
    if (m_batches.size() >= MaxTranslations)
        m_batches.clear();
    m_batches.insert(sql, batch);
    return batch;
}

TsqlTranslator::Query SqliteEngine::translatedQuery(const QString& sql, const QString& rowidColumn)
{
    // The rowid column and a unit separator lead the key, so the same text with and without the
    // rowid is kept apart; these are kept whatever their length.
    const QString key = rowidColumn + u'\x1f' + sql;
    const auto kept = m_queries.constFind(key);
    if (kept != m_queries.constEnd())
        return *kept;
    TsqlTranslator::Query query = TsqlTranslator::translateQuery(sql, rowidColumn);
    if (m_queries.size() >= MaxTranslations)
        m_queries.clear();
    m_queries.insert(key, query);
    return query;
}

sqlite3_stmt* SqliteEngine::prepareQuery(const QString& sql, QByteArray& shape)
{
    // shape stays empty unless the statement comes through the cache; the caller uses it to return
    // the statement there.
    shape.clear();
    const std::optional<SqliteStatementCache::Query> found
        = SqliteStatementCache::shapeOfQuery(sql);
    // Queries without a shape, and shapes refused before, are prepared from their full text.
    if (!found || m_statements->refused(found->sql))
        return prepare(sql);
    sqlite3_stmt* stmt = m_statements->take(found->sql);
    if (!stmt) {
        // A shape SQLite refuses is no fault of the query: its own text says what is wrong.
        const int rc = sqlite3_prepare_v2(
            m_db, found->sql.constData(), int(found->sql.size()), &stmt, nullptr);
        if (rc != SQLITE_OK || !stmt
            || sqlite3_bind_parameter_count(stmt) != found->values.size()) {
            sqlite3_finalize(stmt);
            // A file another process holds (its schema unreadable under the old journal) fails
            // any text the same: the shape stays, and the text is not tried for another wait.
            if (isBusy(rc)) {
                reportError(rc);
                return nullptr;
            }
            m_statements->refuse(found->sql);
            // A refused shape falls back to the full text, whose own failure, if any, reports what
            // is wrong.
            return prepare(sql);
        }
    }
    bindAll(stmt, found->values);
    // Set only on success, so a statement prepared from the full text is finalized, not kept.
    shape = found->sql;
    return stmt;
}

std::unique_ptr<AdoCursor> SqliteEngine::openSchema(int schema, const QList<Value>& restrictions)
{
    // The reports ask for the columns of their tables on every print: the answer stands while
    // the file's schema is the one it was read from.
    int version = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (version != m_schemaVersion) {
        m_schemaRows.clear();
        m_schemaVersion = version;
    }
    // The key joins the schema number with restrictions 2 (table) and 3 (type or column), so each
    // distinct request is kept apart.
    const QString key
        = QStringLiteral("%1\x1f%2\x1f%3")
              .arg(schema)
              .arg(adoSchemaRestriction(restrictions, 2), adoSchemaRestriction(restrictions, 3));
    const auto kept = m_schemaRows.constFind(key);
    if (version >= 0 && kept != m_schemaRows.constEnd())
        return std::make_unique<AdoMemoryCursor>(adoSchemaColumns(schema), *kept);
    const std::optional<QList<QList<Value>>> rows = readSchema(schema, restrictions);
    if (!rows)
        return nullptr;
    if (version >= 0) {
        // At 256 kept answers the whole table is emptied before this one is added.
        if (m_schemaRows.size() >= 256)
            m_schemaRows.clear();
        m_schemaRows.insert(key, *rows);
    }
    return std::make_unique<AdoMemoryCursor>(adoSchemaColumns(schema), *rows);
}

std::optional<QList<QList<Value>>> SqliteEngine::readSchema(
    int schema, const QList<Value>& restrictions)
{
    const QString table = adoSchemaRestriction(restrictions, 2);
    QList<QList<Value>> rows;
    // Names starting with sqlite_ are SQLite's own tables and are left out.
    sqlite3_stmt* stmt = prepare(
        QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                       "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    if (!stmt)
        return std::nullopt;
    QList<QPair<QString, QString>> tables;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = columnText(stmt, 0);
        // The table restriction matches case-insensitively; an empty one takes every table and
        // view.
        if (table.isEmpty() || name.compare(table, Qt::CaseInsensitive) == 0)
            tables.append({ name, columnText(stmt, 1) });
    }
    sqlite3_finalize(stmt);
    const Value catalog = Value::null();
    const Value owner = Value(QStringLiteral("dbo"));
    if (schema == adSchemaTables) {
        // The type restriction is upper-cased, so 'view' matches VIEW; anything but TABLE or VIEW
        // matches no row.
        const QString type = adoSchemaRestriction(restrictions, 3).toUpper();
        for (const auto& [name, kind] : tables) {
            const QString tableType
                = kind == u"view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
            if (type.isEmpty() || type == tableType)
                rows.append({ catalog, owner, Value(name), Value(tableType) });
        }
        return rows;
    }
    if (schema == adSchemaColumns) {
        const QString column = adoSchemaRestriction(restrictions, 3);
        for (const auto& pair : tables) {
            sqlite3_stmt* info
                = prepare(QStringLiteral("SELECT name, type, cid FROM pragma_table_info(?)"));
            if (!info)
                return std::nullopt;
            bindAll(info, { Value(pair.first) });
            while (sqlite3_step(info) == SQLITE_ROW) {
                const QString name = columnText(info, 0);
                if (!column.isEmpty() && name.compare(column, Qt::CaseInsensitive) != 0)
                    continue;
                const QByteArray decl = columnText(info, 1).toUtf8();
                const ColumnType type = declaredType(decl.constData());
                const bool text = type.kind == Kind::Text || type.kind == Kind::Bytes;
                rows.append({ catalog, owner, Value(pair.first), Value(name),
                    Value(qint32(sqlite3_column_int(info, 2) + 1)), Value(qint32(type.adoType)),
                    text ? Value(qint64(type.size)) : Value::null() });
            }
            sqlite3_finalize(info);
        }
        return rows;
    }
    // Only the tables and columns schemas are answered.
    m_errors.add(AdoError(int(0x80040E53u), QStringLiteral("Tipo de esquema no admitido."),
        QStringLiteral("HY000"), 0, ErrorSource));
    return std::nullopt;
}

bool SqliteEngine::insertRow(const QString& table, const QStringList& columns,
    const QList<Value>& values, const QStringList& keyColumns, QList<Value>* newKey)
{
    QString sql;
    if (columns.isEmpty()) {
        // With no columns the row takes every default.
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table));
    } else {
        QStringList names;
        for (const QString& c : columns)
            names.append(quoteName(c));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteName(table), names.join(u','),
                      QStringList(columns.size(), QStringLiteral("?")).join(u','));
    }
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt)
        return false;
    // Values bind in the order of columns, one placeholder each.
    bindAll(stmt, values);
    const bool ok = stepToEnd(stmt);
    sqlite3_finalize(stmt);
    if (ok && newKey) {
        newKey->clear();
        // The new key is read only when the key is exactly the rowid; for any other key newKey is
        // left empty.
        if (keyColumns == QStringList { RowidKey })
            newKey->append(Value(qint64(sqlite3_last_insert_rowid(m_db))));
    }
    return ok;
}

namespace {

// ["rowid"] gives "rowid = ?"; ["A","B"] gives "\"A\" = ? AND \"B\" = ?", bound in that order.
QString keyCondition(const QStringList& keyColumns)
{
    QStringList parts;
    for (const QString& k : keyColumns)
        parts.append(
            k == RowidKey ? QStringLiteral("rowid = ?") : quoteName(k) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

bool SqliteEngine::updateRow(const QString& table, const QStringList& keyColumns,
    const QList<Value>& key, const QStringList& columns, const QList<Value>& values)
{
    // A missing or short key is refused before any SQL is made.
    if (keyColumns.isEmpty() || key.size() != keyColumns.size()) {
        m_errors.add(AdoError(int(0x80040E38u),
            QStringLiteral("No se encuentra la fila para actualizarla: la consulta no trae la "
                           "clave de \"%1\".")
                .arg(table),
            QStringLiteral("HY000"), 0, ErrorSource));
        return false;
    }
    QStringList sets;
    for (const QString& c : columns)
        sets.append(quoteName(c) + QStringLiteral(" = ?"));
    sqlite3_stmt* stmt = prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(quoteName(table), sets.join(QStringLiteral(", ")), keyCondition(keyColumns)));
    if (!stmt)
        return false;
    // SET values are bound first and the key after, matching the placeholders' order in the text.
    bindAll(stmt, values + key);
    const bool ok = stepToEnd(stmt);
    sqlite3_finalize(stmt);
    // sqlite3_changes counts only the UPDATE's own rows, not those the rule triggers rewrite, so
    // zero means no row had that key.
    if (ok && sqlite3_changes(m_db) == 0) {
        m_errors.add(AdoError(int(0x80040E38u),
            QStringLiteral("No se encuentra la fila para actualizarla: otro usuario la cambió "
                           "o la eliminó."),
            QStringLiteral("HY000"), 0, ErrorSource));
        return false;
    }
    return ok;
}

bool SqliteEngine::deleteRow(
    const QString& table, const QStringList& keyColumns, const QList<Value>& key)
{
    if (keyColumns.isEmpty() || key.size() != keyColumns.size()) {
        m_errors.add(AdoError(int(0x80040E38u),
            QStringLiteral("No se encuentra la fila para eliminarla: la consulta no trae la "
                           "clave de \"%1\".")
                .arg(table),
            QStringLiteral("HY000"), 0, ErrorSource));
        return false;
    }
    // Unlike updateRow, a key that matches no row still returns true.
    sqlite3_stmt* stmt = prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteName(table), keyCondition(keyColumns)));
    if (!stmt)
        return false;
    bindAll(stmt, key);
    const bool ok = stepToEnd(stmt);
    sqlite3_finalize(stmt);
    return ok;
}

void SqliteEngine::setCommandTimeout(int milliseconds)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds <= 0 ? INT_MAX : milliseconds);
}

bool SqliteEngine::setDefaultDatabase(const QString&)
{
    // Every request is accepted and nothing changes: the connection has only its one file.
    return true;
}

// Temporary triggers of this connection (nothing is written to the file) that give the columns the
// server's rules: a text longer than its column's declared length is stored cut to that length,
// with the server's truncation warning, and a date written as text in another form ('05/03/2024',
// '2024-03-05') is stored in the one form comparisons and order rely on ("yyyy-MM-dd hh:mm:ss").
int SqliteEngine::installColumnRules()
{
    // This query is read-only, so prepare() does not come back into ensureColumnRules. Tables
    // WITHOUT ROWID are skipped since every rule rewrites its row by rowid.
    sqlite3_stmt* stmt = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND sql NOT LIKE '%WITHOUT ROWID%'"));
    if (!stmt)
        return 0;
    QStringList tables;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables.append(columnText(stmt, 0));
    sqlite3_finalize(stmt);
    int serial = 0;
    int made = 0;
    // Triggers run through sqlite3_exec directly, so one that fails adds no error and is simply
    // not counted in made.
    auto create = [&](const QString& sql) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_exec(m_db, utf8.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            ++made;
    };
    for (const QString& table : tables) {
        sqlite3_stmt* info = prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        if (!info)
            continue;
        bindAll(info, { Value(table) });
        QStringList checks;
        QStringList cuts;
        QStringList sized;
        QStringList dates;
        QStringList flags;
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QByteArray decl = columnText(info, 1).toUtf8();
            const ColumnType type = declaredType(decl.constData());
            const QString column = quoteName(columnText(info, 0));
            // Only texts and binaries with a finite declared size get a length rule; INT_MAX, from
            // MAX or no length, gets none.
            if ((type.kind == Kind::Text || type.kind == Kind::Bytes) && type.size > 0
                && type.size < INT_MAX) {
                // For text trailing spaces do not count: 'ab  ' in a CHAR(2) is not cut, 'abc' is.
                const auto over = [&](const QString& value) {
                    return type.kind == Kind::Text
                        ? QStringLiteral("length(rtrim(%1, ' ')) > %2").arg(value).arg(type.size)
                        : QStringLiteral("length(%1) > %2").arg(value).arg(type.size);
                };
                checks.append(over(QStringLiteral("NEW.") + column));
                // Each cut keeps a column as it is unless it is over its own length, so a row over
                // in one column leaves the others untouched.
                cuts.append(QStringLiteral("%1 = CASE WHEN %2 THEN substr(%1, 1, %3) ELSE %1 END")
                                .arg(column, over(column))
                                .arg(type.size));
                sized.append(column);
            } else if (type.kind == Kind::Date) {
                dates.append(column);
            } else if (type.kind == Kind::Bool) {
                flags.append(column);
            }
        }
        sqlite3_finalize(info);
        const QString target = quoteName(table);
        // The serial numbers triggers per table, keeping their names apart.
        ++serial;
        if (!checks.isEmpty()) {
            // Cut after the row is stored: a trigger cannot change the row it is about to store.
            // The engine lies below the data layer and its literal(): the same doubling, here.
            QString name = table;
            name.replace(u'\'', QStringLiteral("''"));
            // The trigger fires when any sized column is over; it names the table for the warning,
            // then cuts in place by rowid.
            const QString body = QStringLiteral(" FOR EACH ROW WHEN %1 BEGIN SELECT "
                                                "rp_truncated('%2'); UPDATE %3 SET %4 WHERE rowid "
                                                "= NEW.rowid; END")
                                     .arg(checks.join(QStringLiteral(" OR ")), name, target,
                                         cuts.join(QStringLiteral(", ")));
            create(QStringLiteral("CREATE TEMP TRIGGER rp_len_i%1 AFTER INSERT ON main.%2%3")
                       .arg(serial)
                       .arg(target, body));
            // The update trigger listens only to the sized columns, so writes to other columns do
            // not run it.
            create(QStringLiteral("CREATE TEMP TRIGGER rp_len_u%1 AFTER UPDATE OF %2 ON main.%3%4")
                       .arg(serial)
                       .arg(sized.join(u','), target, body));
        }
        // A rewrite after the row is stored, for the column's values in a form of its own.
        int rule = 0;
        // Each rule makes an insert and an update trigger, named by table serial and rule number,
        // rewriting one column by rowid when its condition holds.
        auto normalize = [&](const QString& column, const QString& when, const QString& value) {
            const QString action = QStringLiteral(" FOR EACH ROW WHEN %1 BEGIN UPDATE %2 SET %3 = "
                                                  "%4 WHERE rowid = NEW.rowid; END")
                                       .arg(when, target, column, value);
            create(QStringLiteral("CREATE TEMP TRIGGER rp_form_i%1_%2 AFTER INSERT ON main.%3%4")
                       .arg(serial)
                       .arg(rule)
                       .arg(target, action));
            create(QStringLiteral("CREATE TEMP TRIGGER rp_form_u%1_%2 AFTER UPDATE OF %3 ON "
                                  "main.%4%5")
                       .arg(serial)
                       .arg(rule)
                       .arg(column, target, action));
            ++rule;
        };
        for (const QString& column : dates) {
            // Only a text not already in the stored form is rewritten.
            normalize(column,
                QStringLiteral("typeof(NEW.%1) = 'text' AND NOT (length(NEW.%1) = 19 AND "
                               "substr(NEW.%1, 5, 1) = '-' AND substr(NEW.%1, 11, 1) = ' ')")
                    .arg(column),
                QStringLiteral("rp_parse_date(NEW.%1, 0)").arg(column));
        }
        for (const QString& column : flags) {
            // The server takes 'True' and 'False' (and numbers as text) for a bit.
            normalize(column, QStringLiteral("typeof(NEW.%1) = 'text'").arg(column),
                QStringLiteral("rp_bit(NEW.%1)").arg(column));
        }
    }
    // The count of triggers made tells ensureColumnRules whether any came to exist in this
    // transaction.
    return made;
}
