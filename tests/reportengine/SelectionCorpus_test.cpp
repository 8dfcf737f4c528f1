/*
 * Checks that pushing a selection formula down into SQL picks the same rows as evaluating the
 * whole formula in the engine. CorpusDatabase opens a SQLite file with the program's text
 * extension loaded. Before it fetches, a test must set m_key (a SQL expression unique per joined
 * row), m_from (the FROM clause) and m_columns. checkCorpus parses each formula, evaluates it on
 * every fetched row, plans it with SelectionPlanner, and fetches again through the WHERE with
 * bound values and with the values written in. It then applies any residual and requires all three
 * row sets to be equal. SelectionCorpus seeds its own awkward data, WildcardRoads checks patterns
 * one row at a time, and DemoSelectionCorpus runs statements on the program's demo database.
 */
#include <gtest/gtest.h>

#include <set>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include "support/DemoDatabaseFiles.h"
#include "FormulaTestContext.h"
#include "reportengine/FormulaEvaluator.h"
#include "reportengine/FormulaParser.h"
#include "reportengine/FormulaText.h"
#include "reportengine/SelectionPlanner.h"

// Rows selected with the WHERE clause plus the residual must be exactly the rows the whole
// formula selects on every row, for every shape of selection the program builds; with bound
// values and with the values written into the statement alike. The databases get the program's
// text rules from its SQLite extension, as every connection of the program gets them, so the
// engine's FormulaText and the database's collation and LIKE are held to the same answers.

namespace {

// One fetched row: key is the value of m_key, and fields maps each lower-case formula name to the
// engine value of that column.
struct Row
{
    QString key;
    QHash<QString, Value> fields;
};

struct Column
{
    QString formulaName; // "table.field" in lower case, as formulas reach it
    QString sql;
    ColumnKind kind;
};

// Lets FormulaEvaluator read fields from one Row. It keeps a reference, so the Row must outlive
// the context, as it does inside select.
class RowContext final : public FormulaTestContext
{
public:
    explicit RowContext(const Row& row)
        : m_row(row)
    {
    }
    Value fieldValue(const FormulaNode& field) const override
    {
        // Lower-cased so {V_MA_PRECIOS.TIPOLISTA} and {v_ma_precios.tipolista} find the same
        // entry. A name not in the row yields a default-constructed Value from QHash::value.
        return m_row.fields.value((field.table() + u'.' + field.field()).toLower());
    }

private:
    const Row& m_row;
};

struct CorpusCase
{
    const char* formula;
    // True when the planner is expected to leave no residual, that is when the whole formula goes
    // into the WHERE clause.
    bool fullyPushed; // on SQLite
};

// A database file with the program's text rules, the columns of one statement, and the check.
class CorpusDatabase : public ::testing::Test
{
protected:
    // A fresh UUID per fixture keeps the named connection from clashing with any other in Qt's
    // connection registry. Each ASSERT only returns from this function, so TearDown still runs.
    void open(const QString& file)
    {
        m_connection = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // The QSQLITE driver's handle QVariant holds a sqlite3*; the cast reads it out to reach
        // the C API.
        sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        // Extension loading must be switched on for this connection before sqlite3_load_extension,
        // or that call fails.
        sqlite3_enable_load_extension(handle, 1);
        char* message = nullptr;
        ASSERT_EQ(
            sqlite3_load_extension(handle, RP_SQLITE_TEXT_MODULE, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        // sqlite3_free accepts a null pointer, so this is fine whether or not an error message was
        // set.
        sqlite3_free(message);
    }

    void TearDown() override
    {
        // An empty connection name means open never ran, so there is no connection to close or
        // remove.
        if (m_connection.isEmpty())
            return;
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // Serves as the planner's ColumnResolver. It matches the lower-cased "table.field" against
    // m_columns and returns that column's SQL text and kind, or nullopt for a column not listed.
    std::optional<SqlColumn> resolve(const QString& table, const QString& field) const
    {
        const QString key = (table + u'.' + field).toLower();
        for (const Column& c : m_columns) {
            if (c.formulaName == key)
                return SqlColumn { c.sql, c.kind };
        }
        return std::nullopt;
    }

    // Builds "SELECT key, columns FROM ... [WHERE ...]" with the columns in m_columns order.
    // Parameters are bound positionally in the order given, which must be the order of the
    // placeholders in where.
    std::vector<Row> fetch(const QString& where, const QList<Value>& parameters)
    {
        QStringList columns;
        for (const Column& c : m_columns)
            columns << c.sql;
        const QString sql = QStringLiteral("SELECT ") + m_key + QStringLiteral(", ")
            + columns.join(QStringLiteral(", ")) + u' ' + m_from
            + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        QSqlQuery q(db());
        q.setForwardOnly(true);
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << q.lastError().text().toStdString();
        for (const Value& p : parameters) {
            switch (p.type()) {
            case ValueType::Text:
                q.addBindValue(p.toString());
                break;
            case ValueType::Date:
                // As the embedded database stores dates.
                q.addBindValue(p.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            case ValueType::Int16:
            case ValueType::Int32:
            case ValueType::Int64:
                q.addBindValue(p.toLongLong());
                break;
            // Any other value type is bound as a double.
            default:
                q.addBindValue(p.toDouble());
                break;
            }
        }
        EXPECT_TRUE(q.exec()) << sql.toStdString() << q.lastError().text().toStdString();
        std::vector<Row> rows;
        while (q.next()) {
            Row row;
            row.key = q.value(0).toString();
            // Index 0 is the key, so the fields start at 1 and follow m_columns order, the same
            // order the SELECT listed them.
            int i = 1;
            for (const Column& c : m_columns)
                row.fields.insert(c.formulaName, valueOf(q.value(i++), c.kind));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // What the provider hands the engine for a column of each kind.
    static Value valueOf(const QVariant& v, ColumnKind kind)
    {
        // A SQL NULL becomes the engine's Null whatever the column kind.
        if (v.isNull())
            return Value::null();
        switch (kind) {
        case ColumnKind::Text:
            return Value(v.toString());
        case ColumnKind::Number:
            return Value(v.toDouble());
        case ColumnKind::Boolean:
            // Flags become int32 as stored, so a flag held as -1 stays -1 rather than being turned
            // into true.
            return Value(qint32(v.toInt()));
        case ColumnKind::Date: {
            const QString t = v.toString();
            // Tries the full "yyyy-MM-dd HH:mm:ss" form first, then a bare ISO date at start of
            // day. '2024-01-05' and '2024-01-05 00:00:00' both end as the same QDateTime.
            QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDate::fromString(t, Qt::ISODate).startOfDay();
            return Value(dt);
        }
        case ColumnKind::Unknown:
            break;
        }
        // Unknown kinds, like any kind the switch leaves, are handed over as text.
        return Value(v.toString());
    }

    // Returns the keys of the rows the formula selects. A null formula selects every row, which is
    // how a plan with no residual keeps all the rows its WHERE fetched.
    static std::set<QString> select(const std::vector<Row>& rows, const FormulaNodePtr& formula)
    {
        std::set<QString> keys;
        for (const Row& row : rows) {
            const RowContext context(row);
            if (!formula
                || FormulaEvaluator(context, QStringLiteral("Seleccion")).selects(*formula))
                keys.insert(row.key);
        }
        return keys;
    }

    // For every case, the rows fetched through the plan's WHERE and then filtered by its residual
    // must equal the rows the whole formula selects locally. This must hold both with bound
    // parameters and with the values written into the statement by withLiterals. The presence of a
    // residual must also match fullyPushed.
    template <std::size_t N>
    void checkCorpus(const CorpusCase (&corpus)[N], std::size_t minimumRows = 100)
    {
        const std::vector<Row> all = fetch(QString(), {});
        // A floor on the row count keeps the comparison from passing trivially on a near-empty
        // join.
        ASSERT_GE(all.size(), minimumRows);
        const ColumnResolver resolver
            = [this](const QString& t, const QString& f) { return resolve(t, f); };
        std::size_t properSubsets = 0;
        for (const CorpusCase& c : corpus) {
            SCOPED_TRACE(c.formula);
            const FormulaParseResult parsed
                = FormulaParser::parse(QStringLiteral("Seleccion"), QString::fromUtf8(c.formula));
            ASSERT_TRUE(parsed.ok()) << parsed.error.message().toStdString();
            const std::set<QString> local = select(all, parsed.tree);

            const SelectionPlan plan
                = SelectionPlanner::plan(parsed.tree, SqlDialect::SQLite, resolver);
            const std::set<QString> bound
                = select(fetch(plan.where, plan.parameters), plan.residual);
            const std::set<QString> written = select(
                fetch(
                    SelectionPlanner::withLiterals(plan.where, plan.parameters, SqlDialect::SQLite),
                    {}),
                plan.residual);

            EXPECT_EQ(bound, local) << "WHERE " << plan.where.toStdString();
            EXPECT_EQ(written, local) << "WHERE " << plan.where.toStdString();
            EXPECT_EQ(!plan.residual, c.fullyPushed) << "WHERE " << plan.where.toStdString();
            // A case counts only when it keeps some rows but not all of them.
            if (!local.empty() && local.size() < all.size())
                ++properSubsets;
        }
        // The data must make the formulas choose: nearly all select some rows, not every row.
        EXPECT_GT(properSubsets + std::min<std::size_t>(6, N / 2), N);
    }

    // Every column of `table`, reached by formulas as `formulaTable`, of the kind its declared
    // type says, as the engine reads it from the schema.
    void addColumns(const QString& table, const QString& alias, const QString& formulaTable = {})
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
        while (q.next()) {
            const QString name = q.value(1).toString();
            const QString type = q.value(2).toString().toLower();
            // Declared types map by text: any type containing "char" or exactly "text" is Text,
            // "bit" is Boolean, any type containing "date" is Date, and everything else, such as
            // "real", is Number.
            const ColumnKind kind = type.contains(u"char") || type == u"text" ? ColumnKind::Text
                : type == u"bit"                                              ? ColumnKind::Boolean
                : type.contains(u"date")                                      ? ColumnKind::Date
                                                                              : ColumnKind::Number;
            // "NUMERO ASIENTO" and "DEBE-HABER" need quoting in the statement.
            const QString sqlName
                = name.contains(u' ') || name.contains(u'-') ? u'"' + name + u'"' : name;
            // The formula name uses formulaTable when one is given. For example, PRECIOS.COSTO
            // becomes "v_ma_precios.costo" and is read in SQL as "P.COSTO".
            m_columns.push_back(
                { ((formulaTable.isEmpty() ? table : formulaTable) + u'.' + name).toLower(),
                    alias + u'.' + sqlName, kind });
        }
    }

    // Holds the database files and is removed with the fixture.
    QTemporaryDir m_dir;
    QString m_connection;
    // A SQL expression that must be unique per row of m_from, since select collects keys into a
    // set.
    QString m_key;
    QString m_from;
    std::vector<Column> m_columns;
};

// The texts between the bars; "~" stands for Null.
QStringList texts(const char* joined)
{
    // Splits on '|' and turns each "~" into a null QString, which the seeding lambda writes as
    // NULL.
    QStringList list = QString::fromUtf8(joined).split(u'|');
    for (QString& t : list)
        if (t == u"~")
            t = QString();
    return list;
}

// Data of this test, made to hit the rules: blanks at the end, case and accents, apostrophes,
// % and _ inside codes, flags stored as -1, Nulls everywhere, articles without a stock row.
class SelectionCorpus : public CorpusDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        open(m_dir.filePath(QStringLiteral("corpus.db")));
        seed();
        // The price rowid alone is not unique: the left join repeats a price row once per stock
        // row. The stock rowid, or '-' when there is none, makes each row's key distinct.
        m_key = QStringLiteral("P.rowid || '/' || IFNULL(S.rowid, '-')");
        m_from = QStringLiteral("FROM PRECIOS P JOIN ARTICULOS A ON A.IDARTICULO = P.IDARTICULO "
                                "LEFT JOIN STOCK S ON S.IDARTICULO = A.IDARTICULO");
        // The physical tables are reached by formulas under the view names the program's formulas
        // use.
        addColumns(QStringLiteral("PRECIOS"), QStringLiteral("P"), QStringLiteral("V_MA_PRECIOS"));
        addColumns(
            QStringLiteral("ARTICULOS"), QStringLiteral("A"), QStringLiteral("V_MA_ARTICULOS"));
        addColumns(
            QStringLiteral("STOCK"), QStringLiteral("S"), QStringLiteral("STK_MA_ARTICULOS"));
    }

    // A deterministic mix of the values that make text, Null and number rules matter.
    void seed()
    {
        // TEXTO is a collation the loaded extension provides; every text column uses it, so
        // comparisons and joins follow the program's text rules.
        exec("CREATE TABLE ARTICULOS (IDARTICULO TEXT COLLATE TEXTO, DESCRIPCION TEXT COLLATE "
             "TEXTO, IDRUBRO TEXT COLLATE TEXTO, IDFAMILIA TEXT COLLATE TEXTO, CUENTAPROVEEDOR "
             "TEXT COLLATE TEXTO, SUSPENDIDO BIT, SUSPENDIDOC BIT, PESO REAL)");
        exec("CREATE TABLE PRECIOS (IDLISTA TEXT COLLATE TEXTO, NOMBRE TEXT COLLATE TEXTO, "
             "TIPOLISTA TEXT COLLATE TEXTO, IDARTICULO TEXT COLLATE TEXTO, COSTO REAL, PRECIO1 "
             "REAL, PRECIO2 REAL, FHOFERTADESDE DATETIME, FHOFERTAHASTA DATETIME)");
        exec("CREATE TABLE STOCK (IDARTICULO TEXT COLLATE TEXTO, DEPOSITO "
             "TEXT COLLATE TEXTO, CANTIDAD REAL)");
        const QStringList descriptions = texts("Ñandú de madera|ñandu chico|Clavo 2\" |café "
                                               "molido|CAFÉ en grano|Alambre 10% extra|Aceite_de_"
                                               "lino|martillo  |~|Arandela [x]|zapallo");
        const QStringList rubros = texts("0001|0002|0003 |A|b|~");
        const QStringList familias = texts("CAF01|caf02|B10|10%A|10_B|M  |Ñ1|~");
        const QStringList proveedores = texts("D'Angelo|d'angelo  |Pérez|perez|O'Neil|~");
        // Flags and weights go into the statement unquoted, so "NULL" is a SQL NULL and -1 a
        // number.
        const QStringList flags = texts("0|-1|1|NULL");
        const QStringList pesos = texts("0|1.5|10|12.25|NULL");
        auto quoted = [](const QString& s) {
            if (s.isNull())
                return QStringLiteral("NULL");
            QString d = s;
            d.replace(u'\'', QStringLiteral("''"));
            return u'\'' + d + u'\'';
        };
        // Each of 40 articles takes its values by index modulo each list's size. Family uses i*3
        // and supplier i*5 so the columns vary independently. For i = 3: description "café
        // molido", rubro "A", family index 9 % 8 = 1 "caf02", supplier index 15 % 6 = 3.
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("ART%1").arg(i, 3, 10, QChar(u'0'));
            exec(QStringLiteral("INSERT INTO ARTICULOS VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(quoted(id), quoted(descriptions[i % descriptions.size()]),
                         quoted(rubros[i % rubros.size()]),
                         quoted(familias[(i * 3) % familias.size()]),
                         quoted(proveedores[(i * 5) % proveedores.size()]), flags[i % flags.size()],
                         flags[(i / 2) % flags.size()], pesos[i % pesos.size()]));
            // Every fifth article (i % 5 == 4, e.g. ART004) gets no stock row. The warehouse
            // follows i % 3: "0001", "0002", then "" for odd i or "0001 " for even i, so i = 5
            // gives "" and i = 2 gives "0001 ".
            if (i % 5 != 4) {
                exec(QStringLiteral("INSERT INTO STOCK VALUES (%1, %2, 3)")
                         .arg(quoted(id),
                             quoted(i % 3 == 0    ? QStringLiteral("0001")
                                     : i % 3 == 1 ? QStringLiteral("0002")
                                                  : QString(i % 2 ? "" : "0001 "))));
            }
            // Articles 0, 7, 14 and so on get a second stock row with a NULL warehouse, so they
            // appear twice in the join.
            if (i % 7 == 0)
                exec(QStringLiteral("INSERT INTO STOCK VALUES (%1, NULL, 1)").arg(quoted(id)));
        }
        const QStringList listas = texts("0001|0002|0003");
        const QStringList nombres = texts("Mayorista|minorista|D'Angelo especial");
        const QStringList costos = texts("0|10.5|NULL|20|0.1");
        const QStringList fechas
            = texts("'2024-01-05'|'2024-01-05 00:00:00'|'2024-01-31 12:00:00'|'2024-02-01'|NULL");
        for (int i = 0; i < 40; ++i) {
            for (int l = 0; l < listas.size(); ++l) {
                // Leaves gaps: for example i = 3 is not in list 0001, so not every article is in
                // every list.
                if ((i + l) % 4 == 3)
                    continue;
                exec(
                    QStringLiteral(
                        "INSERT INTO PRECIOS VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                        .arg(quoted(listas[l]), quoted(nombres[l]),
                            quoted(l == 2 ? QStringLiteral("C") : (i % 9 == 0 ? "v " : "V")),
                            // Some price rows name their article in other case and with
                            // trailing blanks: the join must still find it.
                            quoted(i % 6 == 1 ? QStringLiteral("art%1 ").arg(i, 3, 10, QChar(u'0'))
                                              : QStringLiteral("ART%1").arg(i, 3, 10, QChar(u'0'))),
                            costos[(i + l) % costos.size()], costos[(i * 2 + l) % costos.size()],
                            costos[(i + 2 * l) % costos.size()], fechas[(i + l) % fechas.size()],
                            fechas[(i + l + 2) % fechas.size()]));
            }
        }
    }
};

// Each entry pairs a selection formula with whether the planner is expected to push all of it into
// the WHERE. The false entries must come back with a residual for the engine to finish.
const CorpusCase kCorpus[] = {
    // The price list's worked example, and with a warehouse chosen.
    { " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False AND "
      "({V_MA_PRECIOS.COSTO}<>0 OR  {V_MA_PRECIOS.PRECIO1}<>0 ) ",
        true },
    { " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False AND  "
      "({STK_MA_ARTICULOS.DEPOSITO} = '0001' OR {STK_MA_ARTICULOS.DEPOSITO}='' OR "
      "ISNULL({STK_MA_ARTICULOS.DEPOSITO}))",
        true },
    // Criteria rows as the builder writes them.
    { "{V_MA_PRECIOS.IdLista} >= '0001'  AND {V_MA_PRECIOS.IdLista} <= '0002'  AND "
      "{V_MA_PRECIOS.Nombre} >= 'a'  AND {V_MA_PRECIOS.Nombre} <= 'M' ",
        true },
    { "{v_ma_articulos.idrubro} >= '0002' ", true },
    { "{v_ma_articulos.idrubro} <= '0003' ", true },
    { " ({v_ma_articulos.idfamilia} LIKE 'CAF*' )", true },
    { " ({v_ma_articulos.idfamilia} LIKE 'caf*'  OR {v_ma_articulos.idfamilia} LIKE 'B*' )", true },
    { " ({v_ma_articulos.idfamilia} LIKE 'A*'  AND {v_ma_articulos.idfamilia} <= 'M' )", true },
    { "{v_ma_articulos.idfamilia} >= 'A'  AND {v_ma_articulos.idfamilia} LIKE 'M*' ", true },
    { "{v_ma_articulos.idfamilia} LIKE 'M' ", true },
    { "{v_ma_articulos.idfamilia} LIKE 'M ?' ", true },
    { "{v_ma_articulos.idfamilia} LIKE '10%*' OR {v_ma_articulos.idfamilia} LIKE '10_*'", true },
    { "{v_ma_articulos.idfamilia} LIKE '?1'", true },
    { "TrimLeft(TrimRight({v_ma_articulos.idrubro})) >= '0002'  AND "
      "TrimLeft(TrimRight({v_ma_articulos.idrubro})) <= '0003' ",
        true },
    { "TrimLeft(TrimRight({v_ma_articulos.idfamilia})) LIKE 'M'", true },
    { "TrimRight({v_ma_articulos.DESCRIPCION}) like '*o'", true },
    { "tonumber({v_ma_articulos.PESO}) >= 1.5  AND tonumber({v_ma_articulos.PESO}) <= 10 ", true },
    { "{v_ma_articulos.cuentaproveedor} = 'D''Angelo'", true },
    { "{v_ma_articulos.cuentaproveedor} >= 'D''A' AND {v_ma_articulos.cuentaproveedor} < 'P'",
        true },
    { "{v_ma_articulos.cuentaproveedor} = 'PEREZ' or {v_ma_articulos.cuentaproveedor} = 'pérez'",
        true },
    // Offers.
    { " {v_ma_precios.FhOfertaDesde} = Date(2024,01,05)", true },
    { "( {v_ma_precios.FhOfertaDesde} >= Date(2024,01,05) AND  {v_ma_precios.FhOfertaHasta} <= "
      "Date(2024,01,31))",
        true },
    { "( {v_ma_precios.FhOfertaDesde} >= Date(0,0,0) AND  {v_ma_precios.FhOfertaHasta} <= "
      "Date(0,0,0))",
        false },
    { "{v_ma_precios.FhOfertaHasta} > DateTime(2024,1,31,11,0,0)", true },
    // Purchases and zero prices.
    { "{V_MA_PRECIOS.TIPOLISTA} = 'C'  AND {V_MA_ARTICULOS.SUSPENDIDO}=FALSE AND "
      "{V_MA_ARTICULOS.SUSPENDIDOC}=FALSE ",
        true },
    { "({V_MA_PRECIOS.COSTO}<>0 OR  {V_MA_PRECIOS.PRECIO1}<>0  OR  {V_MA_PRECIOS.PRECIO2}<>0 ) ",
        true },
    { "{V_MA_PRECIOS.COSTO} = 0.1 OR {V_MA_PRECIOS.PRECIO1} in 10 to 20", true },
    { "{V_MA_PRECIOS.PRECIO1} in 10.5 _to_ 20 OR {V_MA_PRECIOS.PRECIO2} in UpTo 0.1", true },
    // Nulls, flags, Not.
    { "not ({STK_MA_ARTICULOS.DEPOSITO} = '0001')", true },
    { "not ISNULL({STK_MA_ARTICULOS.DEPOSITO}) and {STK_MA_ARTICULOS.DEPOSITO} = '0001 '", true },
    { "{v_ma_articulos.SUSPENDIDO}", true },
    { "not {v_ma_articulos.SUSPENDIDO} or {v_ma_articulos.SUSPENDIDOC} = True", true },
    { "{v_ma_articulos.SUSPENDIDO} = 1", false },
    { "{v_ma_articulos.SUSPENDIDO} <> True", true },
    { "{v_ma_articulos.idrubro} in ['0001', 'a', '0003']", true },
    { "{v_ma_articulos.idrubro} in '0001' to '0002'", true },
    { "{v_ma_articulos.DESCRIPCION} startswith 'ñand'", true },
    { "{v_ma_articulos.DESCRIPCION} startswith 'Aceite_'", true },
    { "{v_ma_articulos.DESCRIPCION} like '*[x]*' or {v_ma_articulos.DESCRIPCION} like '*10%*'",
        true },
    { "{v_ma_articulos.DESCRIPCION} = 'CAFÉ EN GRANO' or {v_ma_articulos.DESCRIPCION} = 'cafe "
      "molido'",
        true },
    // A constant on the left reaches the database mirrored. Every constant equals some rows'
    // value, which a wrong mirror (<= taken for >, < for >=) loses or lets in.
    { "10 < {v_ma_articulos.PESO}", true },
    { "10 <= {v_ma_articulos.PESO}", true },
    { "10 > {v_ma_articulos.PESO}", true },
    { "10 >= {v_ma_articulos.PESO}", true },
    { "10 = {v_ma_articulos.PESO}", true },
    { "10 <> {v_ma_articulos.PESO}", true },
    { "'0002' <= {v_ma_articulos.idrubro} and '0003' > {v_ma_articulos.idrubro}", true },
    { "Date(2024,01,05) >= {v_ma_precios.FhOfertaDesde}", true },
    // Keys that differ by case or trailing blanks join as the suite's server joins them.
    { "{V_MA_PRECIOS.TIPOLISTA} = 'V' or {v_ma_articulos.idarticulo} in ['ART001', 'art007 ']",
        true },
    { "{v_ma_articulos.idarticulo} = 'art013'", true },
    { "{V_MA_PRECIOS.IdLista} = '0002' and {v_ma_articulos.cuentaproveedor} = 'd''angelo'", true },
    { "IsNull({STK_MA_ARTICULOS.DEPOSITO}) or {v_ma_articulos.DESCRIPCION} = 'CAFÉ EN GRANO'",
        true },
    // Partly or not pushable at all.
    { "{V_MA_PRECIOS.TIPOLISTA} = 'V' and Length({v_ma_articulos.DESCRIPCION}) > 10", false },
    { "{v_ma_articulos.DESCRIPCION} like 'c*' or UpperCase({v_ma_articulos.idrubro}) = 'B'",
        false },
    { "If IsNull({V_MA_PRECIOS.COSTO}) Then True Else {V_MA_PRECIOS.COSTO} > 5", false },
};

TEST_F(SelectionCorpus, pushdown_selects_exactly_the_rows_of_local_evaluation)
{
    checkCorpus(kCorpus);
}

// Every price row finds its article and stock rows through keys that differ by case or
// trailing blanks, as the suite's server joins them.
TEST_F(SelectionCorpus, keys_differing_by_case_and_blanks_join_every_price_row)
{
    std::set<QString> prices;
    // The part of each key before '/' is the price rowid, collected once per price row however
    // many stock rows joined it.
    for (const Row& row : fetch(QString(), {}))
        prices.insert(row.key.section(u'/', 0, 0));
    QSqlQuery alone(db());
    ASSERT_TRUE(alone.exec("SELECT rowid FROM PRECIOS"));
    std::set<QString> expected;
    while (alone.next())
        expected.insert(alone.value(0).toString());
    // Every PRECIOS rowid must appear, including rows whose article is written in lower case with
    // a trailing blank and would drop out of the inner join if those keys did not match.
    EXPECT_EQ(prices, expected);
}

// A printing rule joins one term per item with Or: hundreds of them must still run, flat.
TEST_F(SelectionCorpus, long_or_chain_is_pushed_flat)
{
    QStringList terms;
    // 1500 terms over ART000 to ART049, so each article is named about 30 times.
    for (int i = 0; i < 1500; ++i)
        terms << QStringLiteral(" {v_ma_articulos.IDARTICULO}='ART%1' ")
                     .arg(i % 50, 3, 10, QChar(u'0'));
    const FormulaParseResult parsed = FormulaParser::parse(QStringLiteral("Seleccion"),
        QStringLiteral("{V_MA_PRECIOS.TIPOLISTA} = 'V' AND (") + terms.join(QStringLiteral("OR"))
            + u')');
    ASSERT_TRUE(parsed.ok());
    const std::vector<Row> all = fetch(QString(), {});

    const SelectionPlan plan = SelectionPlanner::plan(parsed.tree, SqlDialect::SQLite,
        [this](const QString& t, const QString& f) { return resolve(t, f); });

    EXPECT_FALSE(plan.residual);
    // 1501 is one parameter for 'V' plus one per term. Repeated values are still bound once each,
    // as this count requires.
    EXPECT_EQ(plan.parameters.size(), 1501);
    // With no residual, a null formula keeps every row the WHERE fetched.
    EXPECT_EQ(select(fetch(plan.where, plan.parameters), nullptr), select(all, parsed.tree));
}

// One table of wildcard cases, each run on the database (the pattern pushed down as LIKE) and in
// the engine (the formula on the fetched row): both roads must pick the same rows, and the right
// ones.
class WildcardRoads : public CorpusDatabase
{
protected:
    // A one-column table: K is the row key and F is the text under test, reached by formulas as
    // v_ma_articulos.descripcion.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        open(m_dir.filePath(QStringLiteral("wildcards.db")));
        exec("CREATE TABLE T (K INTEGER PRIMARY KEY, F TEXT COLLATE TEXTO)");
        m_key = QStringLiteral("T.K");
        m_from = QStringLiteral("FROM T");
        m_columns.push_back({ QStringLiteral("v_ma_articulos.descripcion"), QStringLiteral("T.F"),
            ColumnKind::Text });
    }
};

struct WildcardCase
{
    const char* text;
    // The text, operator and pattern form one formula; matches says whether that formula must pick
    // the row holding text.
    const char* op; // LIKE or STARTSWITH
    const char* pattern;
    bool matches;
};

// Row k of the table holds entry k, so a case is found by its index as key.
const WildcardCase kWildcards[] = {
    { "ABC", "LIKE", "a*", true },
    { "ÑANDÚ", "LIKE", "ñand?", true },
    { "ñandu", "LIKE", "ÑANDÚ", false },
    { "café", "LIKE", "CAFÉ", true },
    { "abc  ", "LIKE", "abc", true },
    { "abc", "LIKE", "abc ", false },
    { "abc ", "LIKE", "abc ", true },
    { "abc", "LIKE", "a?c?", false },
    { "10%", "LIKE", "10%", true },
    { "100", "LIKE", "10%", false },
    { "A_B", "LIKE", "A_B", true },
    { "AXB", "LIKE", "A_B", false },
    { "a\\b", "LIKE", "a\\b", true },
    { "ab", "LIKE", "a\\b", false },
    { "[x]", "LIKE", "[x]", true },
    { "x", "LIKE", "[x]", false },
    { "banana", "LIKE", "*ana", true },
    { "banana", "LIKE", "b*n?n*", true },
    { "aaa", "LIKE", "a*a*a", true },
    { "aa", "LIKE", "a*a*a", false },
    { "x", "LIKE", "", false },
    { "", "LIKE", "*", true },
    { "\xF0\x9D\x84\x9Ex", "LIKE", "?x", true },
    { "\xF0\x9D\x84\x9Ex", "LIKE", "??x", false },
    { "D'Angelo", "LIKE", "d'*", true },
    { "queso rallado", "STARTSWITH", "QUESO", true },
    { "10%x", "STARTSWITH", "10%", true },
    { "100", "STARTSWITH", "10%", false },
    { "a*b", "STARTSWITH", "a*", true },
    { "ab", "STARTSWITH", "a*", false },
    { "a_b", "STARTSWITH", "a_", true },
    { "abc", "STARTSWITH", "a_", false },
    { "abc", "STARTSWITH", "abc ", false },
};

TEST_F(WildcardRoads, the_database_and_the_engine_match_patterns_alike)
{
    for (std::size_t k = 0; k < std::size(kWildcards); ++k) {
        QSqlQuery insert(db());
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO T (K, F) VALUES (?, ?)")));
        // K is the loop index, so each row's key string equals QString::number(k) below.
        insert.addBindValue(qint64(k));
        insert.addBindValue(QString::fromUtf8(kWildcards[k].text));
        ASSERT_TRUE(insert.exec());
    }
    const std::vector<Row> all = fetch(QString(), {});
    const ColumnResolver resolver
        = [this](const QString& t, const QString& f) { return resolve(t, f); };
    for (std::size_t k = 0; k < std::size(kWildcards); ++k) {
        const WildcardCase& c = kWildcards[k];
        const QString formula = QStringLiteral("{v_ma_articulos.Descripcion} ")
            + QLatin1String(c.op) + u' ' + FormulaText::quoted(QString::fromUtf8(c.pattern));
        SCOPED_TRACE(formula.toStdString() + " on '" + c.text + "'");
        const FormulaParseResult parsed
            = FormulaParser::parse(QStringLiteral("Seleccion"), formula);
        ASSERT_TRUE(parsed.ok()) << parsed.error.message().toStdString();
        const SelectionPlan plan
            = SelectionPlanner::plan(parsed.tree, SqlDialect::SQLite, resolver);
        // Every pattern must be fully pushed, so the database path is checked on its own, with no
        // residual evaluated by the engine.
        ASSERT_FALSE(plan.residual) << "WHERE " << plan.where.toStdString();
        const QString key = QString::number(k);
        // count is 0 or 1, so it compares against the expected bool.
        EXPECT_EQ(select(fetch(plan.where, plan.parameters), nullptr).count(key), c.matches)
            << "database, WHERE " << plan.where.toStdString();
        EXPECT_EQ(select(all, parsed.tree).count(key), c.matches) << "engine";
    }
}

// The demo database of the program, read through the statements of the price list, the vouchers
// and the accounting entries; column kinds from the declared types, as the engine reads them from
// the schema.
class DemoSelectionCorpus : public CorpusDatabase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString file = testsupport::writeDemoDatabases(m_dir.path(), 120);
        // An empty path means the demo databases could not be written.
        ASSERT_FALSE(file.isEmpty());
        open(file);
    }
};

// Formulas over the demo data. Codes padded with leading blanks, such as '   1', are matched as
// written.
const CorpusCase kDemoCorpus[] = {
    { " {V_MA_PRECIOS.TIPOLISTA} = 'v'  AND  {v_ma_articulos.SUSPENDIDO} = False AND  "
      "({STK_MA_ARTICULOS.DEPOSITO} = '   1' OR {STK_MA_ARTICULOS.DEPOSITO}='' OR "
      "ISNULL({STK_MA_ARTICULOS.DEPOSITO}))",
        true },
    { "{V_MA_PRECIOS.IdLista} >= '   2'  AND {V_MA_PRECIOS.IdLista} <= '   4'  AND "
      "{V_MA_PRECIOS.TIPOLISTA} = 'V' ",
        true },
    { "{V_MA_PRECIOS.Nombre} >= 'lista g'  AND {V_MA_PRECIOS.Nombre} <= 'LISTA W' ", true },
    { "{v_ma_articulos.idrubro} >= '   2'  AND {v_ma_articulos.idrubro} <= '   7' ", true },
    { " ({v_ma_articulos.idfamilia} LIKE 'alm*' )", true },
    { " ({v_ma_articulos.idfamilia} LIKE 'A*'  OR {v_ma_articulos.idfamilia} LIKE 'F*' )", true },
    { "{v_ma_articulos.cuentaproveedor} >= '2110005'  AND {v_ma_articulos.cuentaproveedor} <= "
      "'2110009' ",
        true },
    { "{v_ma_articulos.Descripcion} like '*ñ*' or {v_ma_articulos.Descripcion} startswith 'queso'",
        true },
    { "( {v_ma_precios.FhOfertaDesde} >= Date(2026,11,10) AND  {v_ma_precios.FhOfertaHasta} <= "
      "Date(2027,01,05))",
        true },
    { " {v_ma_precios.FhOfertaDesde} = Date(2026,11,13)", true },
    { "{V_MA_PRECIOS.PRECIO1} in 1000 to 5000 and {STK_MA_ARTICULOS.Stock} < 10", true },
    { "{V_MA_PRECIOS.TIPOLISTA} = 'V' and {V_MA_PRECIOS.PRECIO1} > {V_MA_PRECIOS.COSTO} * 2",
        false },
};

TEST_F(DemoSelectionCorpus, price_list_pushdown_selects_the_rows_of_local_evaluation)
{
    // List, article and warehouse together, with '-' when no stock row joins, give one key per
    // joined row.
    m_key = QStringLiteral("P.IdLista || '/' || P.IdArticulo || '/' || IFNULL(S.DEPOSITO, '-')");
    m_from = QStringLiteral(
        "FROM V_MA_PRECIOS P INNER JOIN V_MA_ARTICULOS A ON A.IDARTICULO = P.IdArticulo "
        "LEFT JOIN STK_MA_ARTICULOS S ON S.IDARTICULO = A.IDARTICULO");
    // Without a formulaTable the formulas reach these columns under the view names themselves.
    addColumns(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("P"));
    addColumns(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("A"));
    addColumns(QStringLiteral("STK_MA_ARTICULOS"), QStringLiteral("S"));

    checkCorpus(kDemoCorpus);
}

// Selections of the vouchers (by type), the receipts (by workstation key) and the printing rules
// of an order (by item), on a voucher joined to its print-buffer rows.
const CorpusCase kVoucherCorpus[] = {
    { " {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000200000800X' AND "
      "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC1|juan'",
        true },
    { " {V_MV_CPTE.TC} = 'cb'", true },
    { "({v_mv_cpte.tc} = 'CB') and ({V_MV_CPTE.IDCOMPROBANTE} = '000200000801X' )", true },
    { "{V_MV_CPTE.IDCOMPROBANTE} = '000200000802X' AND {V_MV_CPTE.TC} = 'PE'", true },
    { " {AUX_MV_CPTE.TC} = 'CB  ' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000800X' AND "
      "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = 'PC2|D''Angelo'",
        true },
    { "{V_MV_CPTE.TC} = 'CB' AND ( {AUX_MV_CPTE.IDARTICULO}='000001' OR  "
      "{AUX_MV_CPTE.IDARTICULO}='000003 ' )",
        true },
    { "{V_MV_CPTE.TC} = 'CB' AND IsNull({AUX_MV_CPTE.USUARIO})", true },
};

TEST_F(DemoSelectionCorpus, voucher_pushdown_selects_the_rows_of_local_evaluation)
{
    int row = 0;
    // Three users times two vouchers make six insert statements. ++row % 4 gives the articles
    // 000001, 000002, 000003, 000000, 000001 and 000002 in turn. The second user is already
    // SQL-escaped, and the third differs from the first only by case and trailing blanks.
    for (const char* user : { "PC1|juan", "PC2|D''Angelo", "pc1|JUAN  " }) {
        for (const char* voucher : { "000200000800X", "000200000801X" }) {
            exec(
                QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, IDCOMPROBANTE, "
                               "IDCOMPLEMENTO, IDARTICULO) SELECT TC, '%1', IDCOMPROBANTE, "
                               "IDCOMPLEMENTO, '00000%2' FROM V_MV_CPTE WHERE IDCOMPROBANTE = '%3'")
                    .arg(QLatin1String(user))
                    .arg(++row % 4)
                    .arg(QLatin1String(voucher)));
        }
    }
    // The voucher ID plus the print-buffer row's ID, or '-' for a voucher with no such row, keeps
    // keys unique across the left join.
    m_key = QStringLiteral("C.ID || '/' || IFNULL(X.ID, '-')");
    m_from
        = QStringLiteral("FROM V_MV_CPTE C LEFT JOIN AUX_MV_CPTE X ON X.TC = C.TC AND "
                         "X.IDCOMPROBANTE = C.IDCOMPROBANTE AND X.IDCOMPLEMENTO = C.IDCOMPLEMENTO");
    addColumns(QStringLiteral("V_MV_CPTE"), QStringLiteral("C"));
    addColumns(QStringLiteral("AUX_MV_CPTE"), QStringLiteral("X"));

    // The voucher join yields fewer rows, so the floor is lowered to 20.
    checkCorpus(kVoucherCorpus, 20);
}

// The accounting entry's selection: by voucher only, or with the numeric period written quoted,
// the operating month as it came and the entry number.
const CorpusCase kEntryCorpus[] = {
    { "{MV_ASIENTOS.TC} = 'CB' AND {MV_ASIENTOS.SUCURSAL} = '0002' AND {MV_ASIENTOS.NUMERO} = "
      "'00000800' AND {MV_ASIENTOS.LETRA} = 'X'",
        true },
    { "{MV_ASIENTOS.PERIODO} = '2026' AND {MV_ASIENTOS.TC} = 'CB' AND {MV_ASIENTOS.SUCURSAL} = "
      "'0002' AND {MV_ASIENTOS.NUMERO} = '00000801' AND {MV_ASIENTOS.LETRA} = 'X' AND "
      "{MV_ASIENTOS.MES_OPERATIVO} =  11 AND {MV_ASIENTOS.NUMERO ASIENTO} = 3102",
        true },
    { "{MV_ASIENTOS.PERIODO} = ' 2026 ' AND {MV_ASIENTOS.NUMERO ASIENTO} = 3105", true },
};

TEST_F(DemoSelectionCorpus, entry_pushdown_selects_the_rows_of_local_evaluation)
{
    m_key = QStringLiteral("E.ID");
    m_from = QStringLiteral("FROM MV_ASIENTOS E");
    // Column names with blanks or dashes are quoted by addColumns, so {MV_ASIENTOS.NUMERO ASIENTO}
    // resolves to a valid SQL name.
    addColumns(QStringLiteral("MV_ASIENTOS"), QStringLiteral("E"));

    // Only a floor of 10 entries is required here.
    checkCorpus(kEntryCorpus, 10);
}

} // namespace
