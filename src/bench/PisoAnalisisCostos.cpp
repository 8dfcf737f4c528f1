/*
 * Writes the cost analysis work table directly through SQLite as a reference fill. The run key's
 * rows are deleted first. Then up to four list entries are written as column groups 1 to 4: the
 * first group inserts one row per article, and later groups update that row or insert it when
 * missing. The whole fill runs in one transaction and is timed, and afterwards the time to the
 * report statement's first row is measured.
 */
#include "bench/PisoAnalisisCostos.h"

#include <array>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>

#include "platform/Utilidades.h"
#include "platform/Value.h"
#include "platform/qt/SqlServerFunctions.h"
#include "platform/qt/SqliteText.h"
#include "platform/qt/TsqlTranslator.h"
#include "pricelists/AnalisisCostos.h"
#include "bench/BenchComun.h"

namespace {

// The statements of one run on its own connection; each failure ends it with SQLite's message.
class Piso
{
public:
    explicit Piso(const QString& archivo)
    {
        // Opens read-write without creating the file. After a failed open, error() reads the
        // handle's message saying why.
        if (sqlite3_open_v2(
                QFile::encodeName(archivo).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            return;
        registerSqliteText(m_db);
        registerSqlServerFunctions(m_db);
        // The program's connection caches as many pages.
        sqlite3_exec(m_db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        m_abierta = true;
    }
    ~Piso()
    {
        // Every statement prepared through prepara is finalized here, before the connection
        // closes.
        for (sqlite3_stmt* s : m_sentencias)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    bool abierta() const { return m_abierta; }

    sqlite3_stmt* prepara(const QString& sql)
    {
        sqlite3_stmt* s = nullptr;
        const QByteArray texto = sql.toUtf8();
        // Answers null on failure, leaving the reason in error(). The length passed is in UTF-8
        // bytes.
        if (sqlite3_prepare_v2(m_db, texto.constData(), int(texto.size()), &s, nullptr)
            != SQLITE_OK)
            return nullptr;
        m_sentencias.append(s);
        return s;
    }
    bool ejecuta(const char* sql)
    {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    int cambios() const { return sqlite3_changes(m_db); }

private:
    sqlite3* m_db = nullptr;
    bool m_abierta = false;
    QList<sqlite3_stmt*> m_sentencias;
};

void atexto(sqlite3_stmt* s, int i, const QString& texto)
{
    // The length is size()*2 because the text is in UTF-16 code units. SQLITE_TRANSIENT makes
    // SQLite copy it, so a temporary QString may be destroyed afterwards.
    sqlite3_bind_text16(s, i, texto.utf16(), int(texto.size() * 2), SQLITE_TRANSIENT);
}

// A list entry's code and the text its column group holds: a group stands for its first list.
std::pair<QString, QString> lista(Piso& piso, const QString& entrada)
{
    sqlite3_stmt* s = piso.prepara(QStringLiteral(
        "SELECT MIN(IDLISTA) FROM V_MA_PRECIOSCAB WHERE TIPOLISTA = 'V' AND GRUPO = ?"));
    atexto(s, 1, entrada);
    QString codigo;
    // A group yields its lowest sale list code, and the column holds the group's name. When no
    // sale list has that group, the entry is taken as a list code itself, passed through
    // FormateaCodigo with 4, and also written as the column text.
    if (s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) != SQLITE_NULL)
        codigo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    if (!codigo.isEmpty())
        return { codigo, entrada };
    codigo = gUtilidades().FormateaCodigo(entrada, 4);
    return { codigo, codigo };
}

// The insert and the update of column group `n`, as the analysis writes an article's row.
QString insercion(int n)
{
    // Numbered parameters let one binding order serve both the insert and the update. The IVA
    // column is always written as 0.
    return QStringLiteral("INSERT INTO AUX_ANALISISCOSTOS (IDARTICULO,L%1,L%1_UTL,L%1_PVENTA,"
                          "L%1_IVA,L%1_FHOFERTA_DESDE,L%1_FHOFERTA_HASTA,USUARIO) "
                          "VALUES(?1,?2,?3,?4,0,?5,?6,?7)")
        .arg(n);
}

QString actualizacion(int n)
{
    return QStringLiteral("UPDATE AUX_ANALISISCOSTOS SET L%1=?2,L%1_UTL=?3,L%1_PVENTA=?4,"
                          "L%1_FHOFERTA_DESDE=?5,L%1_FHOFERTA_HASTA=?6 "
                          "WHERE IDARTICULO=?1 AND USUARIO=?7")
        .arg(n);
}

// The price rows of list `n` written into the work table; false on SQLite's failure.
bool escribeLista(Piso& piso, int n, const QString& codigo, const QString& columna,
    double tasaGeneral, const QString& clave, qint64& filas)
{
    sqlite3_stmt* precios = piso.prepara(
        TsqlTranslator::translateQuery(AnalisisCostos::sentenciaPrecios(codigo, QString()), {})
            .sql);
    sqlite3_stmt* inserta = piso.prepara(insercion(n));
    // The first list only inserts, since the key's rows were just deleted. Later lists update
    // first.
    sqlite3_stmt* actualiza = n > 1 ? piso.prepara(actualizacion(n)) : nullptr;
    if (!precios || !inserta || (n > 1 && !actualiza))
        return false;
    // The statement's columns by name, as the program reads them.
    const auto indice = [precios](const char* nombre) {
        for (int i = 0; i < sqlite3_column_count(precios); ++i) {
            if (qstricmp(sqlite3_column_name(precios, i), nombre) == 0)
                return i;
        }
        return -1;
    };
    // Column positions are looked up once, before the rows are read.
    const auto [articulo, conIva, costo, precio, desde, hasta, tasaIva, exento]
        = std::array { indice("IdArticulo"), indice("ConIVA"), indice("Costo"), indice("Precio4"),
              indice("FhOfertaDesde"), indice("FhOfertaHasta"), indice("TASAIVA"),
              indice("EXENTO") };
    int rc;
    while ((rc = sqlite3_step(precios)) == SQLITE_ROW) {
        // A zero rate falls back to the general rate, and an exempt article forces 0. For example,
        // TASAIVA 0 with a general rate of 21 gives 21, but with EXENTO 1 gives 0.
        double tasa = sqlite3_column_double(precios, tasaIva);
        if (tasa == 0)
            tasa = tasaGeneral;
        if (sqlite3_column_int(precios, exento) != 0)
            tasa = 0;
        const double utilidad
            = AnalisisCostos::utilidad(Value(sqlite3_column_double(precios, precio)),
                Value(sqlite3_column_double(precios, costo)),
                sqlite3_column_int(precios, conIva) != 0, tasa);
        // A utility that does not convert to Currency is written as a zero Currency.
        const Currency util = Currency::fromDouble(utilidad).value_or(Currency());
        const auto corre = [&](sqlite3_stmt* s) {
            sqlite3_bind_value(s, 1, sqlite3_column_value(precios, articulo));
            atexto(s, 2, columna);
            sqlite3_bind_double(s, 3, util.toDouble());
            sqlite3_bind_value(s, 4, sqlite3_column_value(precios, precio));
            sqlite3_bind_value(s, 5, sqlite3_column_value(precios, desde));
            sqlite3_bind_value(s, 6, sqlite3_column_value(precios, hasta));
            atexto(s, 7, clave);
            const int paso = sqlite3_step(s);
            // The reset readies the statement for the next row; every parameter is bound again
            // each time.
            sqlite3_reset(s);
            return paso == SQLITE_DONE;
        };
        // A later list's price updates the article's row, or makes it when there is none.
        if (actualiza && !corre(actualiza))
            return false;
        // sqlite3_changes still holds the update's count after the reset. Zero means the article
        // was in no earlier list, so it is inserted, and filas counts only those inserts.
        if (!actualiza || piso.cambios() == 0) {
            if (!corre(inserta))
                return false;
            ++filas;
        }
    }
    // The loop ends on SQLITE_DONE or on an error, and only SQLITE_DONE counts as success.
    return rc == SQLITE_DONE;
}

} // namespace

PisoAnalisisCostos pisoAnalisisCostos(const QString& archivo, const QStringList& entradas,
    const QString& clave, const QString& sentenciaInforme)
{
    PisoAnalisisCostos r;
    Piso piso(archivo);
    const auto falla = [&] {
        r.error = QStringLiteral("El piso del análisis de costos falló: ") + piso.error();
        return r;
    };
    if (!piso.abierta())
        return falla();
    double tasaGeneral = 0;
    sqlite3_stmt* tasa
        = piso.prepara(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'PIVA'"));
    // The configured rate is read as trimmed text. A missing row or text that does not parse
    // leaves 0.
    if (tasa && sqlite3_step(tasa) == SQLITE_ROW)
        tasaGeneral = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tasa, 0)))
                          .trimmed()
                          .toDouble();
    QList<std::pair<QString, QString>> listas;
    // Only the first four entries become column groups.
    for (const QString& entrada : entradas.mid(0, 4))
        listas << lista(piso, entrada);

    // The timing starts after the lists are resolved, so it covers the delete, the writes and the
    // commit.
    QElapsedTimer reloj;
    reloj.start();
    const double cpu = segundosCpu();
    sqlite3_stmt* borra
        = piso.prepara(QStringLiteral("DELETE FROM AUX_ANALISISCOSTOS WHERE USUARIO = ?"));
    // BEGIN IMMEDIATE takes the write lock up front, so the whole fill is a single transaction.
    if (!borra || !piso.ejecuta("BEGIN IMMEDIATE"))
        return falla();
    atexto(borra, 1, clave);
    if (sqlite3_step(borra) != SQLITE_DONE)
        return falla();
    for (int n = 1; n <= listas.size(); ++n) {
        if (!escribeLista(
                piso, n, listas[n - 1].first, listas[n - 1].second, tasaGeneral, clave, r.filas))
            return falla();
    }
    if (!piso.ejecuta("COMMIT"))
        return falla();
    r.llenadoS = double(reloj.nsecsElapsed()) / 1e9;
    r.llenadoCpuS = segundosCpu() - cpu;

    // The restarted clock covers preparing the report statement as given, untranslated, plus
    // stepping to its first row. A statement that returns no row counts as a failure.
    reloj.start();
    sqlite3_stmt* informe = piso.prepara(sentenciaInforme);
    if (!informe || sqlite3_step(informe) != SQLITE_ROW)
        return falla();
    r.primeraFilaS = double(reloj.nsecsElapsed()) / 1e9;
    r.ok = true;
    return r;
}
