#include "vouchers/AuxiliarComprobantes.h"

#include <map>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AdoRecordset.h"
#include "platform/ComponenteQR.h"
#include "platform/Utilidades.h"
#include "platform/qt/ComponenteQRImagen.h"
#include "services/Configuracion.h"
#include "services/VariablesInicio.h"
#include "vouchers/GeneradorAuxiliar.h"
#include "support/BloqueoPrueba.h"
#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/ToolProcess.h"
#include "support/LocalePrueba.h"
#include "support/TestFiles.h"

namespace {

using testsupport::environment;
using testsupport::messages;

const QString kPuesto = QStringLiteral("PUESTO01|OPERADOR");

// The voucher-wide columns are checked once per voucher; the key columns against the voucher.
const QStringList kColumnasDelComprobante = { "ENCABEZADO", "FORMADEPAGO", "IMPORTEENLETRAS" };
const QStringList kColumnasClave
    = { "ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO" };

// A value as the expectations write it: a text padded with blanks shows its width in brackets
// ("L2611[50]"), so padding is checked without fifty blanks in the source.
QString muestra(const QString& valor)
{
    QString sinRelleno = valor;
    while (sinRelleno.endsWith(u' '))
        sinRelleno.chop(1);
    if (sinRelleno.size() == valor.size())
        return valor;
    return sinRelleno + QStringLiteral("[%1]").arg(valor.size());
}

class AuxiliarComprobantesTest : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        m_globales.gCantidadDecimales = QStringLiteral("2");
        QFile::remove(QDir(environment().systemTempFolder()).filePath("KZQERR.LOG"));
    }

    // One voucher by type and id, as the callers ask for it.
    ResultadoAuxiliar genera(const QString& tc, const QString& id, bool noBorrar = false,
        qint16 lineasTitulo = 3, const QString& tarea = QString())
    {
        QString tipo = tc;
        return GeneraAuxiliarComprobantes(tipo, id.mid(0, 4), id.mid(4, 8), id.mid(12), "0",
            lineasTitulo, QString(), QString(), QString(), QString(), QString(), QString(), tarea,
            noBorrar);
    }

    // The buffer rows of a workstation (this one by default), in ID order: "Tipo|COL=value|..."
    // with every non-empty column but the key and the voucher-wide ones.
    QStringList filas(const QString& condicion = QString(), const QString& puesto = kPuesto)
    {
        AdoRecordset rs;
        m_objects.gDB.AbrirRecordset(QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = '")
                + puesto + u'\'' + condicion + QStringLiteral(" ORDER BY ID"),
            rs);
        QStringList resultado;
        for (; !rs.Eof(); rs.MoveNext()) {
            QString fila = gUtilidades().ValorCampo(rs.Fields(QStringLiteral("TIPO")).Value());
            for (int c = 0; c < rs.FieldCount(); ++c) {
                const QString nombre = rs.Fields(c).Name().toUpper();
                const QString valor = gUtilidades().ValorCampo(rs.Fields(c).Value());
                if (kColumnasClave.contains(nombre) || kColumnasDelComprobante.contains(nombre)
                    || valor.isEmpty())
                    continue;
                fila += u'|' + nombre + u'=' + muestra(valor);
            }
            resultado.append(fila);
        }
        m_objects.gDB.CierraRecordset(rs);
        return resultado;
    }

    // Each row of a query, its values joined by "|" as the expectations write them.
    QStringList consulta(const QString& sql)
    {
        AdoRecordset rs;
        m_objects.gDB.AbrirRecordset(sql, rs);
        QStringList resultado;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList partes;
            for (int c = 0; c < rs.FieldCount(); ++c)
                partes.append(muestra(gUtilidades().ValorCampo(rs.Fields(c).Value())));
            resultado.append(partes.join(u'|'));
        }
        m_objects.gDB.CierraRecordset(rs);
        return resultado;
    }

    // The distinct "key|ENCABEZADO|FORMADEPAGO|IMPORTEENLETRAS" of a voucher's rows: one line when
    // every row carries the same voucher-wide values.
    QStringList delComprobante(const QString& tc, const QString& id)
    {
        return consulta(
            QStringLiteral("SELECT DISTINCT USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, "
                           "ENCABEZADO, FORMADEPAGO, IMPORTEENLETRAS FROM AUX_MV_CPTE "
                           "WHERE USUARIO = '%1' AND TC = '%2' AND IDCOMPROBANTE = '%3'")
                .arg(kPuesto, tc, id));
    }

    // The row id of a voucher in V_MV_CPTE.
    QString idDe(const QString& tc, const QString& id)
    {
        return consulta(
            QStringLiteral("SELECT ID FROM V_MV_CPTE WHERE TC = '%1' AND IDCOMPROBANTE = '%2'")
                .arg(tc, id))
            .value(0);
    }

    // "TC IDCOMPROBANTE" of every voucher with rows of this workstation, sorted.
    QStringList comprobantesEnBuffer()
    {
        return consulta(
            QStringLiteral("SELECT DISTINCT TC || ' ' || IDCOMPROBANTE FROM AUX_MV_CPTE "
                           "WHERE USUARIO = '%1' ORDER BY 1")
                .arg(kPuesto));
    }

    // The voucher tool's `verbo` on this database: its exit code, error output and output lines.
    struct Salida
    {
        int codigo;
        QString error;
        QStringList lineas;
    };
    Salida herramienta(const QString& verbo, const QStringList& argumentos)
    {
        QProcess tool;
        QProcessEnvironment entorno = testsupport::toolEnvironment();
        entorno.insert("TEMP", m_dir.path());
        tool.setProcessEnvironment(entorno);
        tool.start(
            QStringLiteral(RP_VOUCHER_EXE), QStringList { verbo, "--db", m_file } + argumentos);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return { tool.exitCode(), QString::fromUtf8(tool.readAllStandardError()),
            QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts) };
    }

    // A statement on a connection of its own, outside the program's provider.
    void directo(const QString& sql)
    {
        {
            QSqlDatabase directa = QSqlDatabase::addDatabase("QSQLITE", "directa");
            directa.setDatabaseName(m_file);
            ASSERT_TRUE(directa.open());
            ASSERT_TRUE(QSqlQuery(directa).exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase("directa");
    }

    QStringList lineasDelRegistro()
    {
        QFile log(QDir(environment().systemTempFolder()).filePath("KZQERR.LOG"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

// What the report files read for each kind of demo voucher: every row in order with every
// column, and the voucher-wide values on all of its rows.
struct Esperado
{
    const char* tc;
    const char* id;
    QStringList filas;
    const char* encabezado;
    const char* formaDePago;
    const char* importeEnLetras;
};

// An item row as the buffer writes it: unit "UN" of factor 1, the quantity again as the original
// one, the lot and the description again padded to their 50 characters; `precios` the unit
// price, the line's total and the price without VAT; `medio` the columns between the lot and
// COLUMNA11.
QString insumo(const char* codigo, const char* descripcion, const char* cantidad,
    const char* precios, const char* lote, const char* medio, const char* alicuota = "21")
{
    const QStringList p = QString::fromLatin1(precios).split(u' ');
    const QString d = QString::fromUtf8(descripcion);
    return QStringLiteral("IN|COLUMNA1=%1|COLUMNA2=%2|COLUMNA3=UN|COLUMNA4=%3|COLUMNA5=%4|"
                          "COLUMNA6=%5|COLUMNA7=%6|COLUMNA8=%7|%8|COLUMNA11=0|COLUMNA12=0|"
                          "COLUMNA13=%3|COLUMNA14=UN|COLUMNA15=1|COLUMNA16=%9|COLUMNA17=%10|"
                          "CANTIDAD_ORIGEN=%3|IDARTICULO=%1")
        .arg(QLatin1String(codigo), d, QLatin1String(cantidad), p.value(0), p.value(1), p.value(2),
            muestra(QString::fromUtf8(lote).leftJustified(50)), QString::fromUtf8(medio),
            muestra(d.left(50).leftJustified(50)), QLatin1String(alicuota));
}

const char* const kInsumos = "M|SECCION=Insumos - Materiales Utilizados - Productos";
const char* const kFormaDePago = "Contado o transferencia bancaria. Cuenta corriente a 30 días "
                                 "para clientes habilitados.[250]";

const Esperado kEsperados[] = {
    { "FC", "000200002001A",
        { "", "3", kInsumos, "3",
            insumo("000001", "Tornillo autoperforante 8x1\" (caja x100)", "2",
                "1500,00 3000,00 1500,00", "L2611", "PIEDEPAGINA=08-19758|COLUMNA10=0"),
            "XX|SECCION=L2611 - LOTE Orig.Lote de producción noviembre",
            // The lot key and the serial text as site forms read them.
            insumo("000002", "Llave francesa 12 cromada", "1", "8200,50 8200,50 8200,50",
                "D-100 D-300", "PIEDEPAGINA=13-31297|COLUMNA9=205|COLUMNA10=0"),
            insumo("000003", "Cable unipolar 2,5 mm rollo 100 m", "3", "23100,00 69300,00 23100,00",
                "DSP-7 /ADUANA/Orig.Puerto de Buenos Aires",
                "PIEDEPAGINA=11-34178|COLUMNA9=1|COLUMNA10=0", "10.5"),
            insumo("000004", "Cinta aisladora", "10", "450,00 4500,00 450,00", "DSP-9",
                "PIEDEPAGINA=05-87366|COLUMNA9=3|COLUMNA10=0"),
            "XX|SECCION=DSP-9 -  Orig.",
            insumo("000005", "Tarugo de nylon 8 mm", "100", "12,25 1163,75 12,25", "L2611",
                "PIEDEPAGINA=09-30269|COLUMNA10=5"),
            insumo("000006",
                "Sellador siliconado transparente para vidrios, aluminio y sanitarios 280 ml", "4",
                "3100,00 12400,00 3100,00", "LOTE D'OR",
                "PIEDEPAGINA=13-38948|COLUMNA9=1|COLUMNA10=0"),
            "ZZ|SECCION=D-100 D-300 DSP-7 DSP-9  LOTE D'OR", "3",
            "M|SECCION=Otros Conceptos - Observaciones - Comentarios", "3",
            "OC|COLUMNA2=Flete a domicilio|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|"
            "COLUMNA6=10000,00|COLUMNA7=10000,00|COLUMNA8=0|COLUMNA12=21/11/2026|"
            "COLUMNA13=V-0031",
            "OC|COLUMNA2=Bonificación DAmico|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|"
            "COLUMNA6=0,00|COLUMNA7=0,00|COLUMNA8=0",
            "|PIEDEPAGINA=Mercadería viaja por cuenta y orden del cliente." },
        "Entregar en el depósito de D'Amico, portón 2.", kFormaDePago,
        " ciento veinticuatro mil ochenta y seis Pesos con 24/100" },
    { "FC", "000200002002B",
        { "", "3", kInsumos, "3",
            insumo("000007", "Pintura látex interior 4 l", "3", "110,50 331,50 100,00", "",
                "PIEDEPAGINA=02-21950|COLUMNA10=0", "10.5"),
            insumo("000008", "Yerba mate 1 kg", "2", "2500,00 5000,00 2500,00", "",
                "PIEDEPAGINA=09-50129|COLUMNA10=0", "0"),
            insumo("000009", "Martillo galponero", "1", "9680,00 9680,00 8000,00", "",
                "PIEDEPAGINA=04-48503|COLUMNA10=0"),
            "3", "M|SECCION=Otros Conceptos - Observaciones - Comentarios", "3",
            "OC|COLUMNA2=Envío|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|COLUMNA6=1210,00|"
            "COLUMNA7=1000,00|COLUMNA8=0|COLUMNA13=V-0032" },
        ".", kFormaDePago, " dieciseis mil doscientos veintiun Pesos con 50/100" },
    { "NC", "000200002003B",
        { "", "3", kInsumos, "3",
            // Of its batches L2612 and X9 (amounts 1 and 0), the one it takes as the lot key; the
            // serial text as stored.
            insumo("000010", "Devolución lámpara LED 9 W", "2", "1452,00 2904,00 1200,00",
                "L2612 /LOTE/Orig.Importado de Brasil",
                "PIEDEPAGINA=05-66189|COLUMNA9=10|COLUMNA10=0"),
            "ZZ|SECCION=L2612X9", "|PIEDEPAGINA=Devolución por falla de fábrica." },
        ".", kFormaDePago, " dos mil novecientos cuatro Pesos con 00/100" },
    { "FP", "000200002004X",
        { "", "3", kInsumos, "3",
            insumo("000011", "Cemento portland 50 kg", "20", "11011,00 220220,00 9100,00", "",
                "PIEDEPAGINA=02-95093|COLUMNA10=0"),
            insumo("000012", "Arena fina m3", "2", "45980,00 91960,00 38000,00", "",
                "PIEDEPAGINA=01-49669|COLUMNA10=0") },
        ".", kFormaDePago, " trescientos doce mil ciento ochenta Pesos con 00/100" },
    { "FC", "000200002005A",
        { "", "3", kInsumos, "3",
            insumo("000013", "Taladro percutor 750 W", "1", "1250,75 1250,75 1250,75", "",
                "PIEDEPAGINA=10-22935|COLUMNA10=0") },
        "Importe en dólares al tipo de cambio del día.", kFormaDePago,
        " mil quinientos trece Dólares Estadounidenses con 41/100" },
    { "PR", "000200002006X",
        { "", "3", "M|SECCION=Detalles de Tareas a Realizar", "3",
            "TA|COLUMNA1=1|COLUMNA2=Instalación de grifería|COLUMNA3=[1]|COLUMNA4=01:30|"
            "COLUMNA5=18150,00|COLUMNA6=27225,00|COLUMNA7=15000,00",
            "TA|COLUMNA1=1|COLUMNA2={\\rtf1\\ansi\\deff0 Instalación en la cocina de "
            "D'Amico.\\par}|COLUMNA4=0|COLUMNA5=0|COLUMNA6=0|COLUMNA7=0",
            "TA|COLUMNA1=2|COLUMNA2=Revisión de pérdidas|COLUMNA3=[1]|COLUMNA4=00:30|"
            "COLUMNA5=0,00|COLUMNA6=0,00|COLUMNA7=0,00",
            "3", "M|SECCION=Insumos - Materiales a Utilizar - Productos", "3",
            insumo("000014", "Canilla monocomando cocina", "1", "45000,00 45000,00 37190,08", "",
                "PIEDEPAGINA=08-10490|COLUMNA10=0") },
        ".", kFormaDePago, " setenta y dos mil doscientos veinticinco Pesos con 00/100" },
    { "OT", "000200002007X",
        { "", "3", "M|SECCION=Detalles de Tareas a Realizar", "3",
            "TA|COLUMNA1=4|COLUMNA2=Reparación de bomba d'agua|COLUMNA3=[1]|COLUMNA4=02:05|"
            "COLUMNA5=12100,00|COLUMNA6=25208,33|COLUMNA7=10000,00",
            "TA|COLUMNA1=4|COLUMNA2={\\rtf1\\fbidis Cambio de sello mecánico|COLUMNA4=0|"
            "COLUMNA5=0|COLUMNA6=0|COLUMNA7=0",
            "3", "M|SECCION=Insumos - Materiales a Utilizar - Productos", "3",
            insumo("000015", "Flexible mallado 40 cm", "2", "3200,00 6400,00 2644,63", "",
                "PIEDEPAGINA=06-78885|COLUMNA10=0") },
        ".", "", " treinta y un mil seiscientos ocho Pesos con 33/100" },
};

TEST_F(AuxiliarComprobantesTest, writes_every_kind_of_row_of_the_demo_vouchers)
{
    for (const Esperado& e : kEsperados) {
        const ResultadoAuxiliar r = genera(e.tc, e.id);

        EXPECT_TRUE(r.omitidas.isEmpty()) << e.id << r.omitidas.join(u';').toStdString();
        EXPECT_EQ(filas(), e.filas) << e.id;
        EXPECT_EQ(delComprobante(QLatin1String(e.tc), QLatin1String(e.id)),
            QStringList(kPuesto + u'|' + QLatin1String(e.tc) + u'|' + QLatin1String(e.id)
                + QStringLiteral("|0|") + QString::fromUtf8(e.encabezado) + u'|'
                + QString::fromUtf8(e.formaDePago) + u'|' + QString::fromUtf8(e.importeEnLetras)))
            << e.id;
    }
}

TEST_F(AuxiliarComprobantesTest, numbers_follow_the_workstation_and_the_timber_trade_columns)
{
    const struct
    {
        char separador;
        bool maderera;
        const char* id;
        QString fila;
    } casos[] = {
        // 100 at 10.5 % with VAT added: 110.50 a unit, 331.50 the line.
        { '.', false, "000200002002B",
            insumo("000007", "Pintura látex interior 4 l", "3", "110.50 331.50 100.00", "",
                "PIEDEPAGINA=02-21950|COLUMNA10=0", "10.5") },
        // The unit of the price and the price by that unit; no supplier code.
        { ',', true, "000200002001A",
            "IN|COLUMNA1=000005|COLUMNA2=Tarugo de nylon 8 mm|COLUMNA3=UN|COLUMNA4=100|"
            "COLUMNA5=12,25|COLUMNA6=1163,75|COLUMNA7=12,25|COLUMNA8=L2611[50]|COLUMNA10=5|"
            "COLUMNA11=0|COLUMNA12=0|COLUMNA13=100|COLUMNA14=UN|COLUMNA15=1|COLUMNA16=M2|"
            "COLUMNA17=6.125|CANTIDAD_ORIGEN=100|IDARTICULO=000005" },
        { '.', true, "000200002001A",
            "IN|COLUMNA1=000003|COLUMNA2=Cable unipolar 2,5 mm rollo 100 m|COLUMNA3=UN|"
            "COLUMNA4=3|COLUMNA5=23100.00|COLUMNA6=69300.00|COLUMNA7=23100.00|"
            "COLUMNA8=DSP-7 /ADUANA/Orig.Puerto de Buenos Aires[50]|COLUMNA9=1|COLUMNA10=0|"
            "COLUMNA11=0|COLUMNA12=0|COLUMNA13=3|COLUMNA14=UN|COLUMNA15=1|COLUMNA16=M2|"
            "COLUMNA17=11550|CANTIDAD_ORIGEN=3|IDARTICULO=000003" },
    };
    for (const auto& c : casos) {
        LocalePrueba locale(c.separador);
        m_globales.gMaderera = c.maderera;

        genera("FC", c.id);

        EXPECT_TRUE(filas().contains(c.fila)) << c.separador << c.id << "\n"
                                              << filas().join(u'\n').toStdString();
    }
}

TEST_F(AuxiliarComprobantesTest, proformas_print_vat_under_the_setting_for_customers_of_condition_1)
{
    exec("UPDATE TA_CONFIGURACION SET VALOR = 'si' WHERE CLAVE = 'RobaIvaProforma'");

    genera("FP", "000200002004X");

    const QStringList precios
        = filas(" AND TIPO = 'IN'")
              .replaceInStrings(
                  QRegularExpression("^.*(COLUMNA5=[^|]*\\|COLUMNA6=[^|]*).*$"), "\\1");
    // The second line's stored price already differs from the one without VAT.
    EXPECT_EQ(precios,
        QStringList(
            { "COLUMNA5=11011,00|COLUMNA6=220220,00", "COLUMNA5=45980,00|COLUMNA6=91960,00" }));
}

TEST_F(AuxiliarComprobantesTest, chooses_vouchers_by_list_ids_type_of_the_first_id_and_range)
{
    const QString idFactura = idDe("FC", "000200002001A");
    const QString idCredito = idDe("NC", "000200002003B");
    const struct
    {
        const char* caso;
        const char* tc;
        const char* desde;
        const char* hasta;
        QString ids;
        const char* lista;
        const char* tcFinal;
        QStringList buffer;
    } casos[] = {
        { "lista", "FC", "", "", QString(), "'000200002001A','000200002005A'", "FC",
            { "FC 000200002001A", "FC 000200002005A" } },
        // The list of vouchers wins over the ids.
        { "lista sobre ids", "FC", "", "", idCredito, "'000200002005A'", "FC",
            { "FC 000200002005A" } },
        { "ids", "FC", "", "", idFactura + QStringLiteral(" , ") + idCredito, "", "FC",
            { "FC 000200002001A" } },
        // "todo" takes the type of the first id for the whole run: the invoice is walked as a
        // credit note, so only its header note is found.
        { "todo", "todo", "", "", idCredito + u',' + idFactura, "", "NC",
            { "NC 000200002001A", "NC 000200002003B" } },
        { "rango", "FC", "000200002001A", "000200002005A", QString(), "", "FC",
            { "FC 000200002001A", "FC 000200002002B", "FC 000200002005A" } },
        { "uno", "FC", "000200002002B", "", QString(), "", "FC", { "FC 000200002002B" } },
        { "rango abierto", "NC", "", "", QString(), "", "NC",
            { "NC 000200000045A", "NC 000200002003B", "NC 000200002009A" } },
        { "ninguno", "FC", "000200099999A", "", QString(), "", "FC", {} },
    };
    for (const auto& c : casos) {
        genera("PR", "000200002006X");
        QString tc = QLatin1String(c.tc);
        const QString desde = QLatin1String(c.desde);
        const QString hasta = QLatin1String(c.hasta);

        const ResultadoAuxiliar r
            = GeneraAuxiliarComprobantes(tc, desde.mid(0, 4), desde.mid(4, 8), desde.mid(12), "0",
                3, hasta.mid(0, 4), hasta.mid(4, 8), hasta.mid(12), "0", c.ids, c.lista, QString());

        EXPECT_EQ(tc, c.tcFinal) << c.caso;
        EXPECT_EQ(r.comprobantes, c.buffer.size()) << c.caso;
        EXPECT_EQ(comprobantesEnBuffer(), c.buffer) << c.caso;
        EXPECT_TRUE(r.omitidas.isEmpty()) << c.caso << ": " << r.omitidas.join(u';').toStdString();
    }
}

TEST_F(AuxiliarComprobantesTest, selection_lists_that_are_not_lists_are_refused_and_lose_nothing)
{
    genera("PR", "000200002006X");
    const QStringList antes = filas();
    const struct
    {
        const char* ids;
        const char* lista;
        const char* error;
    } casos[] = {
        { "1);DELETE FROM V_MV_CPTE;--", "", "La lista de identificadores no es válida: " },
        { "1,a", "", "La lista de identificadores no es válida: " },
        { "", "'000200002001A') OR (1=1", "La lista de comprobantes no es válida: " },
        { "", "000200002001A", "La lista de comprobantes no es válida: " },
    };
    for (const auto& c : casos) {
        QString tc = QStringLiteral("FC");

        const ResultadoAuxiliar r = GeneraAuxiliarComprobantes(tc, QString(), QString(), QString(),
            "0", 3, QString(), QString(), QString(), QString(), c.ids, c.lista, QString());

        EXPECT_TRUE(r.error.startsWith(c.error)) << r.error.toStdString();
        EXPECT_EQ(filas(), antes) << c.ids << c.lista;
    }
}

TEST_F(AuxiliarComprobantesTest, workstations_keep_their_own_rows_and_no_borrar_gathers_vouchers)
{
    environment().setComputerName("caja02");
    genera("FC", "000200002001A");
    const QStringList otroPuesto = filas(QString(), "CAJA02|OPERADOR");
    environment().setComputerName("PUESTO01");

    genera("FC", "000200002001A");
    genera("FC", "000200002005A", true);

    EXPECT_EQ(comprobantesEnBuffer(), QStringList({ "FC 000200002001A", "FC 000200002005A" }));
    // The other workstation's dispatch note does not stop ours.
    EXPECT_EQ(filas(" AND TIPO = 'XX'"), otroPuesto.filter("XX|"));
    EXPECT_EQ(filas(QString(), "CAJA02|OPERADOR"), otroPuesto);

    genera("FC", "000200002002B");

    EXPECT_EQ(comprobantesEnBuffer(), QStringList({ "FC 000200002002B" }));
    EXPECT_EQ(filas(QString(), "CAJA02|OPERADOR"), otroPuesto);
}

TEST_F(AuxiliarComprobantesTest, title_block_puts_the_title_in_its_middle_row)
{
    const struct
    {
        qint16 lineas;
        QStringList tipos;
    } casos[] = {
        { 3, { "", "3", "M", "3", "IN" } },
        { 2, { "", "3", "M", "IN" } },
        { 4, { "", "3", "3", "M", "3", "IN" } },
        { 1, { "", "M", "IN" } },
        { 0, { "", "M", "IN" } },
        // The title's row would be -1: a single blank row is written.
        { -3, { "", "3", "IN" } },
    };
    for (const auto& c : casos) {
        genera("FC", "000200002005A", false, c.lineas);

        QStringList tipos;
        for (const QString& f : filas())
            tipos.append(f.section(u'|', 0, 0));
        EXPECT_EQ(tipos, c.tipos) << c.lineas;
    }
}

TEST_F(AuxiliarComprobantesTest, texts_with_apostrophes_are_stored_whole)
{
    exec("UPDATE TA_CONFIGURACION SET valoraux = 'Cheque a 30 d''as, sin "
         "inter''s' WHERE CLAVE = 'FormaDePago_UN_1'");
    exec("UPDATE V_MV_CPTE_Observ SET Observacion = 'Bulto 3 de 3 ''frágil''' "
         "WHERE IDCOMPROBANTE = '000200002001A' AND Tipo_Obs = 'PP'");

    const ResultadoAuxiliar r = genera("FC", "000200002001A");

    EXPECT_TRUE(r.omitidas.isEmpty()) << r.omitidas.join(u';').toStdString();
    const QStringList comprobante = delComprobante("FC", "000200002001A");
    ASSERT_EQ(comprobante.size(), 1);
    // The workstation key holds a "|" of its own.
    EXPECT_EQ(comprobante.first().section(u'|', 5, 6),
        "Entregar en el depósito de D'Amico, portón 2.|Cheque a 30 d'as, sin "
        "inter's[250]");
    EXPECT_EQ(filas().last(), "|PIEDEPAGINA=Bulto 3 de 3 'frágil'");
}

TEST_F(AuxiliarComprobantesTest, failing_statements_are_skipped_logged_and_counted)
{
    // The closing row fails silently; a failing item row is also shown, as the operator always
    // saw it.
    directo("CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.TIPO = 'ZZ' OR "
            "NEW.COLUMNA1 = '000004' BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END");
    messages().answer(Msg::Ok);
    // The box comes after the voucher's rows are committed: another workstation can write
    // while the operator reads it.
    bool otroPuedeEscribir = false;
    QSqlDatabase otro = QSqlDatabase::addDatabase("QSQLITE", "otro");
    otro.setDatabaseName(m_file);
    otro.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(otro.open());
    messages().onShow = [&] {
        QSqlQuery escritura(otro);
        otroPuedeEscribir = escritura.exec("BEGIN IMMEDIATE");
        if (otroPuedeEscribir)
            escritura.exec("ROLLBACK");
    };

    const ResultadoAuxiliar r = genera("FC", "000200002001A");
    messages().onShow = nullptr;
    otro.close();
    otro = QSqlDatabase();
    QSqlDatabase::removeDatabase("otro");
    EXPECT_TRUE(otroPuedeEscribir);

    ASSERT_EQ(r.omitidas.size(), 2);
    EXPECT_TRUE(r.omitidas.at(0).startsWith("AgregaInsumos: "));
    EXPECT_TRUE(r.omitidas.at(1).startsWith("AgregaCierreSeccion: "));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_TRUE(messages().shown().first().text.contains("fila rechazada"));
    EXPECT_EQ(filas().filter(QRegularExpression("^IN\\|")).size(), 5);
    EXPECT_TRUE(filas(" AND TIPO = 'ZZ'").isEmpty());
    const QStringList log = lineasDelRegistro();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(
        log.at(1).contains("Rutina: - GeneraAuxiliarComprobantes - AgregaCierreSeccion Mensaje"));
}

// A site whose authorisation view has no code expiry fills a delivery note and an invoice whole:
// only the invoice form prints that column, and reads it itself.
TEST_F(AuxiliarComprobantesTest, a_view_without_the_code_expiry_fills_every_voucher)
{
    exec("ALTER TABLE V_MV_CPTE_ELECTRONICOS RENAME COLUMN VtoCAE TO Vencimiento");

    for (const auto& [tc, id] :
        { std::pair { "RM", "000200003002R" }, std::pair { "FC", "000200002001A" } }) {
        const ResultadoAuxiliar r = genera(tc, id);

        EXPECT_EQ(r.comprobantes, 1) << tc;
        EXPECT_TRUE(r.omitidas.isEmpty()) << tc << r.omitidas.join(u';').toStdString();
    }
}

TEST_F(AuxiliarComprobantesTest, tool_fills_the_buffer_and_tells_what_it_could_not_do)
{
    const struct
    {
        QStringList argumentos;
        int salida;
        const char* filas;
        const char* error;
    } casos[] = {
        { { "--tc", "FC", "--id", "000200002005A", "--filas" }, 0, "5", "" },
        { { "--tc", "FC", "--id", "000200099999A" }, 2, "0",
            "No se encontró el comprobante FC 000200099999A" },
        { { "--tc", "QQ", "--id", "000200002005A" }, 2, "0",
            "Tipo de comprobante desconocido: QQ" },
        { { "--tc", "FC", "--ids", "1;2" }, 2, "0",
            "La lista de identificadores no es válida: 1;2" },
        { { "--tc", "FC", "--hasta" }, 2, "0", "Falta el valor de --hasta" },
    };
    for (const auto& c : casos) {
        const Salida s = herramienta("buffer", c.argumentos);

        EXPECT_EQ(s.codigo, c.salida) << s.error.toStdString();
        EXPECT_TRUE(s.error.contains(c.error)) << s.error.toStdString();
        EXPECT_EQ(QString::number(s.lineas.size()), c.filas);
        for (const QString& fila : s.lineas)
            EXPECT_EQ(fila.count(u'\t'), 29) << fila.toStdString();
    }
}

TEST_F(AuxiliarComprobantesTest, a_database_another_process_holds_stops_the_run_at_the_first_wait)
{
    genera("FC", "000200002001A");
    const QStringList antes = filas();
    const testsupport::EsperaCorta espera(m_dir.path(), m_file);
    {
        const testsupport::OtroProceso otro(m_file, "BEGIN EXCLUSIVE");
        ASSERT_TRUE(otro.holds());

        const ResultadoAuxiliar r = genera("FC", "000200002005A");

        EXPECT_EQ(r.error,
            QStringLiteral("La base de datos %1 está bloqueada por otro proceso: se "
                           "esperó 30 s y no se liberó.")
                .arg(m_file));
        EXPECT_TRUE(r.omitidas.isEmpty()) << r.omitidas.join(u'\n').toStdString();
    }
    EXPECT_EQ(filas(), antes);
}

TEST_F(AuxiliarComprobantesTest, two_workstations_filling_at_once_both_write_every_voucher)
{
    const QString base = testsupport::writeDemoDatabases(
        m_dir.filePath("dos"), 20, { "--voucher-invoices", "120" });
    ASSERT_FALSE(base.isEmpty());
    DataObjects objetos;
    ScopedService<DataObjects> servicio(objetos);
    abre(objetos.gDB, base);
    // A row of the second workstation's earlier fill, which its own fill must replace.
    objetos.gDB.EjecutaConsultaSQL(
        "INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, TIPO, COLUMNA1) VALUES "
        "('PC2|CAJA', 'FC', '000200010001A', 'IN', 'anterior')");
    ASSERT_EQ(objetos.gDB.gCnn().Errors().Count(), 0);
    QProcess puestos[2];
    for (int i = 0; i < 2; ++i)
        puestos[i].start(QStringLiteral(RP_VOUCHER_EXE),
            { "buffer", "--db", base, "--tc", "FC", "--id", "000200010001A", "--hasta",
                "000200010120B", "--equipo", QStringLiteral("PC%1").arg(i + 1), "--usuario",
                "CAJA" });

    for (QProcess& puesto : puestos) {
        ASSERT_TRUE(puesto.waitForFinished(300000));
        EXPECT_EQ(puesto.exitCode(), 0) << puesto.readAllStandardError().toStdString();
    }
    for (const char* puesto : { "PC1|CAJA", "PC2|CAJA" }) {
        AdoRecordset rs;
        objetos.gDB.AbrirRecordset(QStringLiteral("SELECT COUNT(DISTINCT IDCOMPROBANTE), "
                                                  "SUM(COLUMNA1 = 'anterior') FROM AUX_MV_CPTE "
                                                  "WHERE USUARIO = '%1'")
                                       .arg(QLatin1String(puesto)),
            rs);
        EXPECT_EQ(rs.Fields(0).Value().toLongLong(), 120) << puesto;
        EXPECT_EQ(rs.Fields(1).Value().toLongLong(), 0) << puesto;
        objetos.gDB.CierraRecordset(rs);
    }
}

TEST_F(AuxiliarComprobantesTest, task_rows_with_their_titles_hours_descriptions_and_diary)
{
    const struct
    {
        const char* caso;
        const char* tc;
        const char* id;
        const char* tarea;
        bool ocultaImportes;
        QStringList filas;
    } casos[] = {
        // A work order in lower case, its hours hidden; the amounts still print.
        { "orden oculta", "ot", "000200002007X", "", true,
            { "M|SECCION=Detalles de Tareas a Realizar",
                "TA|COLUMNA1=4|COLUMNA2=Reparación de bomba d'agua|COLUMNA3=[1]|COLUMNA4=[6]|"
                "COLUMNA5=12100,00|COLUMNA6=25208,33|COLUMNA7=10000,00",
                "TA|COLUMNA1=4|COLUMNA2={\\rtf1\\fbidis Cambio de sello mecánico|COLUMNA4=0|"
                "COLUMNA5=0|COLUMNA6=0|COLUMNA7=0",
                "M|SECCION=Insumos - Materiales a Utilizar - Productos" } },
        { "una tarea con lineas", "OT", "000200002007X", "   4", false,
            { "M|SECCION=Detalles de Tareas a Realizar",
                "TA|COLUMNA1=4|COLUMNA2=Reparación de bomba d'agua|COLUMNA3=[1]|COLUMNA4=02:05|"
                "COLUMNA5=12100,00|COLUMNA6=25208,33|COLUMNA7=10000,00",
                "TA|COLUMNA1=4|COLUMNA2={\\rtf1\\fbidis Cambio de sello mecánico|COLUMNA4=0|"
                "COLUMNA5=0|COLUMNA6=0|COLUMNA7=0" } },
        // A task with only its diary: each note in its own row, apostrophes and all; blank
        // notes leave the description alone.
        { "diario", "OT", "000200002007X", "   9", false,
            { "M|SECCION=Detalles de Tareas a Realizar",
                "TA|COLUMNA1=9|COLUMNA2={\\rtf1\\ansi Visita técnica\r\n Se revisó el tablero.|"
                "COLUMNA3=[1]|COLUMNA4=00:45|COLUMNA5=0|COLUMNA6=0|COLUMNA7=0",
                "TA|COLUMNA1=9|COLUMNA2={\\rtf1\\ansi Visita técnica\r\n El cliente pidió "
                "presupuesto de la bomba d'agua.|COLUMNA3=[1]|COLUMNA4=00:30|COLUMNA5=0|"
                "COLUMNA6=0|COLUMNA7=0",
                "TA|COLUMNA1=9|COLUMNA2=Visita técnica|COLUMNA3=[1]|COLUMNA4=00:15|COLUMNA5=0|"
                "COLUMNA6=0|COLUMNA7=0" } },
        { "tarea sin diario", "OT", "000200002007X", "  99", false,
            { "M|SECCION=Detalles de Tareas a Realizar" } },
        { "factura sin tareas", "FC", "000200002005A", "", false,
            { "M|SECCION=Insumos - Materiales Utilizados - Productos" } },
    };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = "
                            "'NoMostrarImportesEnOT'")
                 .arg(c.ocultaImportes ? "SI" : "NO"));

        const ResultadoAuxiliar r = genera(c.tc, c.id, false, 3, c.tarea);

        EXPECT_TRUE(r.omitidas.isEmpty()) << c.caso << r.omitidas.join(u';').toStdString();
        EXPECT_EQ(filas(" AND TIPO IN ('M', 'TA')"), c.filas) << c.caso;
    }
}

TEST_F(AuxiliarComprobantesTest, other_concepts_print_net_on_letter_a_and_may_leave_zeros_out)
{
    const struct
    {
        const char* caso;
        const char* id;
        bool ceroVacio;
        const char* letraNota;
        QStringList filas;
    } casos[] = {
        { "a minuscula, ceros vacios", "000200002001A", true, "a",
            { "OC|COLUMNA2=Flete a domicilio|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|COLUMNA6=10000,00|"
              "COLUMNA7=10000,00|COLUMNA8=0|COLUMNA12=21/11/2026|COLUMNA13=V-0031",
                "OC|COLUMNA2=Bonificación DAmico|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|COLUMNA8=0" } },
        // The gross amount on any other letter; the zero rule decides per column.
        { "B", "000200002002B", true, "B",
            { "OC|COLUMNA2=Envío|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|COLUMNA6=1210,00|COLUMNA8=0|"
              "COLUMNA13=V-0032" } },
    };
    // The B invoice's charge with no net amount.
    exec("UPDATE V_MV_CPTE_Observ SET Importe_S_IVA = 0 WHERE NroViaje = 'V-0032'");
    for (const auto& c : casos) {
        exec("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'IgnoraImportesCeroEnOC'");
        if (c.ceroVacio)
            exec("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES "
                 "('DATOS', 'IgnoraImportesCeroEnOC', 'si')");
        const QString id = QLatin1String(c.id);
        exec(QStringLiteral("UPDATE V_MV_CPTE_Observ SET IDCOMPROBANTE = '%1' WHERE "
                            "IDCOMPROBANTE = '%2' AND Tipo_Obs = 'OC'")
                 .arg(id.left(12) + QLatin1String(c.letraNota), id));

        genera("FC", id);

        EXPECT_EQ(filas(" AND TIPO = 'OC'"), c.filas) << c.caso;
        EXPECT_EQ(filas(" AND TIPO = 'M'").last(),
            "M|SECCION=Otros Conceptos - Observaciones - Comentarios");
    }
}

TEST_F(AuxiliarComprobantesTest, delivery_note_in_retail_lists_the_pending_lines_of_its_order)
{
    const QString pendientes
        = QStringLiteral("M|SECCION=Insumos - Materiales Utilizados - Productos (Sin Preparación)");
    const QString ladrillo = QStringLiteral(
        "IN|COLUMNA1=000016|COLUMNA2=Ladrillo hueco 12x18x33|COLUMNA3=UN|COLUMNA4=0|"
        "COLUMNA5=410,00|COLUMNA6=205000,00|COLUMNA7=338,84|COLUMNA8=L7L8|COLUMNA9=S1S2|"
        "COLUMNA10=0|COLUMNA11=0|COLUMNA12=0|COLUMNA13=500|COLUMNA14=UN|COLUMNA15=1|"
        "CANTIDAD_ORIGEN=500|IDARTICULO=000016");
    const QString segunda = QStringLiteral(
        "IN|COLUMNA1=000016|COLUMNA2=Ladrillo hueco 12x18x33 (segunda entrega)|COLUMNA3=UN|"
        "COLUMNA4=0|COLUMNA5=410,00|COLUMNA6=102500,00|COLUMNA7=338,84|COLUMNA10=0|"
        "COLUMNA11=0|COLUMNA12=0|COLUMNA13=250|COLUMNA14=UN|COLUMNA15=1|CANTIDAD_ORIGEN=250|"
        "IDARTICULO=000016");
    const struct
    {
        const char* caso;
        const char* retail;
        const char* cambio;
        QStringList filas;
    } casos[] = {
        // Both lines of the pending article, each on its own row; the delivered one is not.
        { "pendientes", "si", "", { pendientes, ladrillo, segunda } },
        { "sin retail", "NO", "", {} },
        { "todo entregado", "SI", "DELETE FROM VT_V_MV_Insumos_NPPendiente", { pendientes } },
        { "sin origen", "SI", "UPDATE V_MV_CPTE SET ComprobanteOrigen = NULL WHERE TC = 'RM'", {} },
        { "otro origen", "SI", "UPDATE V_MV_CPTE SET TcOrigen = 'PR' WHERE TC = 'RM'", {} },
    };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'RETAIL'")
                 .arg(QLatin1String(c.retail)));
        if (*c.cambio != '\0')
            exec(c.cambio);

        genera("RM", "000200003002R");

        const QStringList todas = filas(" AND TIPO IN ('M', 'IN')");
        // The delivery note's own title and line come first.
        EXPECT_EQ(todas.mid(2), c.filas) << c.caso;
    }
}

// Texts longer than their column go on rows of their own, each as wide as the column at most,
// broken between words (the blank between two words counts), that read one after the other give
// the text back: an other concept's note, its trip after the whole of it (on its last row), and
// a delivery note's list of batches with their quantities, on rows "LC" of the lot column's 50.
TEST_F(AuxiliarComprobantesTest, long_texts_go_on_rows_no_wider_than_their_column)
{
    // With the blank counted, the first word and the next one make 256 characters: one too many.
    const QString primera(251, u'a');
    exec(QStringLiteral("UPDATE V_MV_CPTE_Observ SET Observacion = '%1 bbbb cccc dddd' WHERE "
                        "NroViaje = 'V-0031'")
             .arg(primera));
    const QString lotes = QStringLiteral("LT-2611A: 2, D26-0102: 5, PRT-2026-1101: 1, "
                                         "PRT-2026-1102: 3, PRT-2026-1103: 4");
    exec("UPDATE V_MV_CPTEINSUMOS SET Nro_Lote = 'LT-2611A|D26-0101|D26-0102|"
         "PRT-2026-1101|PRT-2026-1102|PRT-2026-1103', Nro_Serie = '2|0|5|1|3|4', "
         "CANTIDAD = 15 WHERE ID = (SELECT MIN(ID) FROM V_MV_CPTEINSUMOS WHERE TC "
         "= 'RM' AND IDCOMPROBANTE = '000200000300R')");
    const struct
    {
        const char* tc;
        const char* id;
        const char* tipo;
        const char* columna;
        qsizetype ancho;
        QString texto;
        QStringList filas;
    } casos[] = {
        { "FC", "000200002001A", "OC", "COLUMNA2", 255,
            primera + QStringLiteral(" bbbb cccc dddd Bonificación DAmico"),
            { QStringLiteral("OC|COLUMNA2=%1|COLUMNA3=0|COLUMNA4=0|COLUMNA5=0|"
                             "COLUMNA6=10000,00|COLUMNA7=10000,00|COLUMNA8=0")
                    .arg(primera),
                "OC|COLUMNA2=bbbb cccc dddd|COLUMNA12=21/11/2026|"
                "COLUMNA13=V-0031",
                "OC|COLUMNA2=Bonificación DAmico|COLUMNA3=0|COLUMNA4=0|"
                "COLUMNA5=0|COLUMNA6=0,00|COLUMNA7=0,00|COLUMNA8=0" } },
        { "RM", "000200000300R", "LC", "COLUMNA8", 50, lotes,
            { "LC|COLUMNA8=LT-2611A: 2, D26-0102: 5, PRT-2026-1101: 1,",
                "LC|COLUMNA8=PRT-2026-1102: 3, PRT-2026-1103: 4" } },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tc);

        const ResultadoAuxiliar r = genera(c.tc, c.id);

        EXPECT_TRUE(r.omitidas.isEmpty()) << r.omitidas.join(u';').toStdString();
        const QStringList escritas = filas(QStringLiteral(" AND TIPO = '%1'").arg(c.tipo));
        EXPECT_EQ(escritas, c.filas);
        QStringList piezas;
        for (const QString& fila : escritas) {
            const QString pieza
                = fila.section(QLatin1String(c.columna) + u'=', 1).section(u'|', 0, 0);
            EXPECT_LE(pieza.size(), c.ancho) << pieza.toStdString();
            piezas << pieza;
        }
        EXPECT_EQ(piezas.join(u' '), c.texto);
    }
}

// The drawing as a site's component would do it, or failing.
class ComponenteQRPrueba final : public ComponenteQR
{
public:
    explicit ComponenteQRPrueba(bool falla)
        : m_falla(falla)
    {
    }
    QString GenerarImagen(const QList<Value>&) override
    {
        if (m_falla)
            return QString();
        m_imagen = "imagen del componente";
        return QStringLiteral("texto");
    }
    QByteArray imagen() const override { return m_imagen; }

private:
    bool m_falla;
    QByteArray m_imagen;
};

class FabricaQRPrueba final : public FabricaComponenteQR
{
public:
    explicit FabricaQRPrueba(bool falla)
        : m_falla(falla)
    {
    }
    std::unique_ptr<ComponenteQR> crea(const QString&) override
    {
        return std::make_unique<ComponenteQRPrueba>(m_falla);
    }

private:
    bool m_falla;
};

// The customer's number as the QR carries it, from the text as it is kept on file.
TEST(GeneradorAuxiliar, qr_document_number_is_the_leading_number_without_separators)
{
    const struct
    {
        const char* texto;
        double numero;
    } casos[] = {
        { "28.123.456", 28123456 },
        { "20-28123456-7", 20281234567 },
        { " 30.70107331 /9", 30701073319 },
        // What follows the number is another thing: a copy number, a note.
        { "28123456 (2)", 28123456 },
        { "AAB123456", 0 },
        { "S/N", 0 },
    };
    for (const auto& c : casos)
        EXPECT_EQ(GeneradorAuxiliar::numeroDocumentoQR(c.texto), c.numero) << c.texto;
}

class AuxiliarComprobantesQRTest : public AuxiliarComprobantesTest
{
protected:
    void SetUp() override
    {
        AuxiliarComprobantesTest::SetUp();
        for (const char* imagen : { "AFIP.PNG", "ARCA.PNG", "logo.jpg" })
            QFile::copy(
                QStringLiteral(RP_SHARE_DIR "/") + QLatin1String(imagen), m_dir.filePath(imagen));
    }

    // The workstation's QR rows of a voucher: position, QR bytes, authority logo, company logo.
    struct FilaQR
    {
        QString posicion;
        QByteArray qr;
        QByteArray autoridad;
        QByteArray empresa;
    };
    QList<FilaQR> filasQR(const QString& id, const QString& puesto = kPuesto)
    {
        AdoRecordset rs;
        m_objects.gDB.AbrirRecordset(QStringLiteral("SELECT * FROM AUX_MV_CPTEQR WHERE "
                                                    "USUARIO = '%1' AND IDCOMPROBANTE = '%2'")
                                         .arg(puesto, id),
            rs);
        QList<FilaQR> filas;
        const auto bytes = [&](const char* columna) {
            const Value v = rs.Fields(QLatin1String(columna)).Value();
            return v.isNull() ? QByteArray() : v.toBytes();
        };
        for (; !rs.Eof(); rs.MoveNext())
            filas.append(
                { gUtilidades().ValorCampo(rs.Fields(QStringLiteral("muestra_logo")).Value()),
                    bytes("QR_AFIP"), bytes("IMG_AFIP"), bytes("LOGO_EMPRESA") });
        m_objects.gDB.CierraRecordset(rs);
        return filas;
    }

    // What a reader finds in the image: the JSON of the electronic-invoice data.
    QString leeQR(const QByteArray& png)
    {
        const QString archivo = m_dir.filePath("leido.png");
        testsupport::writeFile(archivo, png);
        QProcess lector;
        lector.start("zbarimg", { "--raw", "-q", archivo });
        if (!lector.waitForFinished(30000)) {
            ADD_FAILURE() << "zbarimg no se pudo ejecutar (zbar-tools)";
            return QString();
        }
        // The demo's QR opens the authority's address; the data follow "?p=" in base64.
        const QByteArray texto = lector.readAllStandardOutput().trimmed();
        const qsizetype datos = texto.indexOf("?p=");
        return QString::fromUtf8(QByteArray::fromBase64(texto.mid(datos < 0 ? 0 : datos + 3)));
    }

    // A copy (type `tc`, number `id`) of the demo invoice `desde`, with `cambios` applied and,
    // when `conCae`, its authorisation row: the statements that make it, so that no case reads
    // what another one changed.
    static QStringList copia(const QString& tc, const QString& id, const QString& desde,
        const QString& cambios, bool conCae)
    {
        QStringList sql { QStringLiteral(
            "INSERT INTO V_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO,UNEGOCIO,FECHA,CUENTA,nombre,"
            "CondicionIva,documentotipo,DOCUMENTONUMERO,Moneda,IMPORTE,CodCpteAfip) SELECT '%1', "
            "'%2', 0, UNEGOCIO, FECHA, CUENTA, nombre, CondicionIva, documentotipo, "
            "DOCUMENTONUMERO, Moneda, IMPORTE, CodCpteAfip FROM V_MV_CPTE WHERE TC = 'FC' AND "
            "IDCOMPROBANTE = '%3'")
                              .arg(tc, id, desde) };
        if (!cambios.isEmpty())
            sql << QStringLiteral(
                "UPDATE V_MV_CPTE SET %1 WHERE TC = '%2' AND IDCOMPROBANTE = '%3'")
                       .arg(cambios, tc, id);
        if (conCae)
            sql << QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC,IDCOMPROBANTE,Fecha_CPTE,"
                                  "CAE,VtoCAE) SELECT '%1', '%2', Fecha_CPTE, CAE, VtoCAE FROM "
                                  "V_MV_CPTE_ELECTRONICOS WHERE TC = 'FC' AND IDCOMPROBANTE = '%3'")
                       .arg(tc, id, desde);
        return sql;
    }

    FabricaComponenteQRImagen m_fabrica;
    ScopedService<FabricaComponenteQR> m_fabricaServicio { m_fabrica };
};

TEST_F(AuxiliarComprobantesQRTest, qr_image_reads_back_as_the_voucher_data)
{
    // The data a reader finds in the QR; the issuer, day, point of sale and type are the demo's.
    const auto qr = [](const char* codAut, const char* ctz, const char* importe, const char* moneda,
                        const char* nroCmp, const char* nroDoc, const char* tipoDoc = "80") {
        return QStringLiteral(
            "{\"codAut\":%1,\"ctz\":%2,\"cuit\":30714582948,\"fecha\":\"2026-11-20\","
            "\"importe\":%3,\"moneda\":\"%4\",\"nroCmp\":%5,\"nroDocRec\":%6,"
            "\"ptoVta\":2,\"tipoCmp\":1,\"tipoCodAut\":\"E\",\"tipoDocRec\":%7,"
            "\"ver\":1}")
            .arg(QLatin1String(codAut), QLatin1String(ctz), QLatin1String(importe),
                QLatin1String(moneda), QLatin1String(nroCmp), QLatin1String(nroDoc),
                QLatin1String(tipoDoc));
    };
    const struct
    {
        const char* caso;
        const char* tc;
        const char* id;
        QStringList cambios;
        QString json;
        const char* letras = nullptr;
    } casos[] = {
        { "pesos", "FC", "000200002001A", {},
            qr("76123456789012", "1", "124086.24", "PES", "2001", "30701073319") },
        // Two captures that day: the last one.
        { "dolares", "FC", "000200002005A", {},
            qr("76123456789013", "1480.125", "1513.41", "DOL", "2005", "30701219933") },
        { "moneda 0", "FC", "000200002105A",
            copia("FC", "000200002105A", "000200002005A", "Moneda = '0'", true),
            qr("76123456789013", "1", "1513.41", "PES", "2105", "30701219933") },
        // The same digits as the demo's own CUIT, which every other row reads.
        { "cuit con separadores", "FC", "000200002001A",
            { "UPDATE TA_CONFIGURACION SET VALOR = ' 30-71458294/8' WHERE CLAVE = 'CUIT'" },
            qr("76123456789012", "1", "124086.24", "PES", "2001", "30701073319") },
        // Rounded to the cent once, half away from zero: the QR and the words say the TOTAL.
        { "centavos", "FC", "000200002101A",
            copia("FC", "000200002101A", "000200002001A", "IMPORTE = 1234.999", true),
            qr("76123456789012", "1", "1235", "PES", "2101", "30701073319"),
            "mil doscientos treinta y cinco Pesos con 00/100" },
        // An electronic credit invoice not yet authorised: no code.
        { "credito sin CAE", "FCE", "000200002901A",
            copia("FCE", "000200002901A", "000200002001A", "", false),
            qr("0", "1", "124086.24", "PES", "2901", "30701073319") },
        // Its page prints the code it was authorised with: the QR carries the same.
        { "credito con CAE", "FCE", "000200002902A",
            copia("FCE", "000200002902A", "000200002001A", "", false)
                << QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC,IDCOMPROBANTE,"
                                  "Fecha_CPTE,CAE,VtoCAE) VALUES ('FCE', '000200002902A', "
                                  "'2026-11-20', '76999000000008', '2026-11-30')"),
            qr("76999000000008", "1", "124086.24", "PES", "2902", "30701073319") },
        // The customer's number as written on file (each form of it is a row of
        // numeroDocumentoQR's table) and its type.
        { "dni con puntos", "FC", "000200002111A",
            copia("FC", "000200002111A", "000200002001A",
                "documentotipo = 96, DOCUMENTONUMERO = '28.123.456'", true),
            qr("76123456789012", "1", "124086.24", "PES", "2111", "28123456", "96") },
    };
    for (const auto& c : casos) {
        for (const QString& cambio : c.cambios)
            exec(cambio);

        genera(c.tc, c.id);

        const QList<FilaQR> filas = filasQR(c.id);
        ASSERT_EQ(filas.size(), 1) << c.caso;
        EXPECT_EQ(leeQR(filas.first().qr), c.json) << c.caso;
        EXPECT_TRUE(filas.first().qr.startsWith("\x89PNG")) << c.caso;
        if (c.letras) {
            EXPECT_TRUE(delComprobante(c.tc, c.id).first().endsWith(c.letras)) << c.caso;
        }
    }
}

// A voucher whose date is no date is named with its field and gets no QR row: its QR would carry
// no day and its authority logo would be chosen by none.
TEST_F(AuxiliarComprobantesQRTest, a_date_that_is_no_date_is_named_and_writes_no_qr_row)
{
    // Stored past the program's column rules, as another program may have stored it.
    directo(QStringLiteral("UPDATE V_MV_CPTE SET FECHA = '0000-00-00' WHERE ID = ")
        + idDe("FC", "000200002001A"));

    const ResultadoAuxiliar r = genera("FC", "000200002001A");

    EXPECT_EQ(r.omitidas,
        QStringList { "AgregaQRFactura: V_MV_CPTE.FECHA: '0000-00-00' no es una fecha" });
    EXPECT_TRUE(filasQR("000200002001A").isEmpty());
}

// A euro invoice reads the day's newest capture that holds the euro's rate: a later capture of
// the dollar alone is not its rate. A day whose captures hold no euro rate leaves the QR's rate
// at 1, and the operator is told.
TEST_F(AuxiliarComprobantesQRTest, a_foreign_invoice_s_qr_carries_the_newest_rate_of_its_currency)
{
    exec("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES "
         "('2026-11-20 18:00:00', 1490, NULL)");
    exec("UPDATE TA_COTIZACION SET MONEDA3 = NULL WHERE FECHA_HORA LIKE "
         "'2026-11-19%'");
    exec("DELETE FROM TA_COTIZACION WHERE FECHA_HORA LIKE '2026-11-18%'");
    exec("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES "
         "('2026-11-18 09:00:00', 1480, 1650.25), ('2026-11-18 19:00:00', 1481, 0)");
    const struct
    {
        const char* id;
        const char* fecha;
        const char* ctz;
        const char* aviso;
    } casos[] = {
        // The 16:00 capture's euro; the 10:00 one is older, the 18:00 one holds the dollar only.
        { "000200002121A", "2026-11-20", "\"ctz\":1601.5,", nullptr },
        { "000200002122A", "2026-11-19", "\"ctz\":1,",
            "No hay cotización de la moneda 3 del 19/11/2026: el QR del comprobante "
            "000200002122A lleva cotización 1." },
        // The day's newest capture holds 0 for the euro: no rate, the earlier one's is taken.
        { "000200002123A", "2026-11-18", "\"ctz\":1650.25,", nullptr },
    };
    for (const auto& c : casos) {
        for (const QString& sql : copia("FC", c.id, "000200002005A",
                 QStringLiteral("FECHA = '%1', Moneda = '   3'").arg(c.fecha), false))
            exec(sql);
        exec(QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC,IDCOMPROBANTE,Fecha_CPTE,CAE,"
                            "VtoCAE) VALUES ('FC', '%1', '%2', '76123456789013', '2026-11-30')")
                 .arg(QLatin1String(c.id), QLatin1String(c.fecha)));
        messages().clear();
        if (c.aviso)
            messages().answer(Msg::Ok);

        const ResultadoAuxiliar r = genera("FC", c.id);

        EXPECT_TRUE(r.omitidas.isEmpty()) << r.omitidas.join(u';').toStdString();
        const QList<FilaQR> filas = filasQR(c.id);
        ASSERT_EQ(filas.size(), 1) << c.id;
        const QString json = leeQR(filas.first().qr);
        EXPECT_TRUE(json.contains(c.ctz)) << json.toStdString();
        ASSERT_EQ(messages().shown().size(), c.aviso ? 1 : 0) << c.id;
        if (c.aviso) {
            EXPECT_EQ(messages().shown().first().text, c.aviso);
        }
    }
}

// A code of the voucher that no whole number holds leaves the QR undrawn and is named with its
// field, where reading it as one was undefined (a wrong code in the QR).
TEST_F(AuxiliarComprobantesQRTest, a_code_no_whole_number_holds_is_named_and_draws_no_qr)
{
    const QString donde = QStringLiteral(" WHERE TC = 'FC' AND IDCOMPROBANTE = '000200002001A'");
    const struct
    {
        const char* cambio;
        const char* vuelta;
        const char* omitida;
    } casos[] = {
        { "CodCpteAfip = '1e99'", "CodCpteAfip = '1'",
            "AgregaQRFactura datos: V_MV_CPTE.CodCpteAfip: '1e99' " },
        { "documentotipo = '9e99'", "documentotipo = '80'",
            "AgregaQRFactura datos: V_MV_CPTE.documentotipo: '9e99' " },
    };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE V_MV_CPTE SET ") + QLatin1String(c.cambio) + donde);

        const ResultadoAuxiliar r = genera("FC", "000200002001A");
        exec(QStringLiteral("UPDATE V_MV_CPTE SET ") + QLatin1String(c.vuelta) + donde);

        ASSERT_EQ(r.omitidas.size(), 1) << c.cambio;
        EXPECT_TRUE(r.omitidas.first().startsWith(c.omitida)) << r.omitidas.first().toStdString();
        const QList<FilaQR> filas = filasQR("000200002001A");
        ASSERT_EQ(filas.size(), 1) << c.cambio;
        EXPECT_TRUE(filas.first().qr.isEmpty()) << c.cambio;
    }
}

// What Qt said while a test had its messages taken.
QStringList avisosQt;

TEST_F(AuxiliarComprobantesQRTest, logos_by_cut_over_date_position_and_file)
{
    const QByteArray afip = testsupport::readFile(m_dir.filePath("AFIP.PNG"));
    const QByteArray arca = testsupport::readFile(m_dir.filePath("ARCA.PNG"));
    const QByteArray logo = testsupport::readFile(m_dir.filePath("logo.jpg"));
    exec("UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = "
         "'cfgFechaInicioeFacARCA'");
    const struct
    {
        const char* caso;
        const char* fecha;
        const char* logoEmpresa;
        const char* imprimeLogo;
        const char* posicion;
        QByteArray autoridad;
        QByteArray empresa;
    } casos[] = {
        { "antes del cambio", "2024-11-30", "SI", "SI", "IZ", afip, logo },
        { "desde el cambio", "2024-12-01", "SI", "SI", "IZ", arca, logo },
        { "sin logo impreso", "2024-12-01", "SI", "NO", "NO", arca, {} },
        { "sin archivo de logo", "2024-12-01", "NO", "SI", "NO", arca, {} },
        // What is not a picture file is left out at once, said: a FIFO would hold the print,
        // a device would be read without end.
        { "FIFO en el logo", "2024-12-01", "FIFO", "SI", "NO", arca, {} },
        { "enlace a un dispositivo", "2024-12-01", "CERO", "SI", "NO", arca, {} },
        // A picture Qt cannot draw is left out too, said in the program's words.
        { "PNG cortado", "2024-12-01", "CORTADO", "SI", "NO", arca, {} },
        { "PNG mayor que lo que se dibuja", "2024-12-01", "GRANDE", "SI", "NO", arca, {} },
        // The authority's logo is judged and told as the company's.
        { "logo de la autoridad cortado", "2024-12-01", "ARCA_CORTADO", "SI", "NO", {}, {} },
        // A JPEG Qt reads only with a complaint would be printed half drawn.
        { "JPEG cortado", "2024-12-01", "JPEG_CORTADO", "SI", "NO", arca, {} },
    };
    const std::map<QString, QString> porque {
        { "FIFO", "no es un archivo común" },
        { "CERO", "no es un archivo común" },
        { "CORTADO", "no se puede leer como imagen (está dañada o no es una imagen)" },
        { "GRANDE", "la imagen mide 600 × 600 puntos, más de lo que se puede dibujar" },
        { "JPEG_CORTADO", "no se puede leer como imagen (está dañada o no es una imagen)" },
        { "ARCA_CORTADO", "no se puede leer como imagen (está dañada o no es una imagen)" },
    };
    const int limite = QImageReader::allocationLimit();
    const QString archivoLogo = m_dir.filePath("logo.jpg");
    const QString archivoArca = m_dir.filePath("ARCA.PNG");
    const QString salidaDeErrores = m_dir.filePath("salida-de-errores.txt");
    const QtMessageHandler tomaAvisos
        = [](QtMsgType, const QMessageLogContext&, const QString& texto) { avisosQt << texto; };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE V_MV_CPTE SET FECHA = '%1' WHERE IDCOMPROBANTE = "
                            "'000200002001A'")
                 .arg(QLatin1String(c.fecha)));
        exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = "
                            "'PrintLogo_FC_NC_ND'")
                 .arg(QLatin1String(c.imprimeLogo)));
        const QLatin1String logoEmpresa(c.logoEmpresa);
        if (logoEmpresa != u"SI")
            QFile::remove(archivoLogo);
        if (logoEmpresa == u"FIFO") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(archivoLogo).constData(), 0666), 0);
        }
        if (logoEmpresa == u"CERO") {
            ASSERT_TRUE(QFile::link("/dev/zero", archivoLogo));
        }
        if (logoEmpresa == u"CORTADO")
            testsupport::writeFile(archivoLogo, arca.left(1500));
        if (logoEmpresa == u"JPEG_CORTADO")
            testsupport::writeFile(archivoLogo, logo.left(logo.size() / 2));
        if (logoEmpresa == u"ARCA_CORTADO")
            testsupport::writeFile(archivoArca, arca.left(1500));
        // Drawn it takes 1.4 MB, over a limit of 1 MB.
        if (logoEmpresa == u"GRANDE") {
            QImage grande(600, 600, QImage::Format_ARGB32);
            grande.fill(Qt::blue);
            ASSERT_TRUE(grande.save(archivoLogo, "PNG"));
            QImageReader::setAllocationLimit(1);
        }
        const auto razon = porque.find(QString(logoEmpresa));
        const bool rechazado = razon != porque.end();
        messages().clear();
        if (rechazado)
            messages().answer(Msg::Ok);

        const QtMessageHandler anterior = qInstallMessageHandler(tomaAvisos);
        // What the picture libraries write on the error output themselves is taken too.
        std::fflush(stderr);
        const int errores = ::dup(STDERR_FILENO);
        const int archivoErrores = ::open(QFile::encodeName(salidaDeErrores).constData(),
            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(archivoErrores, 0);
        ::dup2(archivoErrores, STDERR_FILENO);
        const ResultadoAuxiliar r = genera("FC", "000200002001A");
        // Both are given back as they were found: what follows still reaches them.
        EXPECT_EQ(::write(STDERR_FILENO, "sigue\n", 6), 6);
        std::fflush(stderr);
        ::dup2(errores, STDERR_FILENO);
        ::close(errores);
        ::close(archivoErrores);
        EXPECT_EQ(qInstallMessageHandler(anterior), tomaAvisos) << c.caso;

        QImageReader::setAllocationLimit(limite);
        if (logoEmpresa == u"ARCA_CORTADO")
            testsupport::writeFile(archivoArca, arca);
        // Qt's own English about the picture is not what the operator reads, nor libpng's.
        EXPECT_EQ(std::exchange(avisosQt, {}), QStringList()) << c.caso;
        EXPECT_EQ(testsupport::readFile(salidaDeErrores), QByteArray("sigue\n")) << c.caso;
        const QList<FilaQR> filas = filasQR("000200002001A");
        ASSERT_EQ(filas.size(), 1) << c.caso;
        EXPECT_EQ(filas.first().posicion, c.posicion) << c.caso;
        EXPECT_EQ(filas.first().autoridad, c.autoridad) << c.caso;
        EXPECT_EQ(filas.first().empresa, c.empresa) << c.caso;
        // Left out, the voucher's rows are whole: the operator is told, nothing is skipped.
        EXPECT_TRUE(r.omitidas.isEmpty()) << c.caso << r.omitidas.join(u';').toStdString();
        ASSERT_EQ(messages().shown().size(), rechazado ? 1 : 0) << c.caso;
        if (rechazado) {
            EXPECT_TRUE(messages().shown().first().text.startsWith("No se usa el logo ")) << c.caso;
            EXPECT_TRUE(messages().shown().first().text.endsWith(
                (logoEmpresa == u"ARCA_CORTADO" ? QStringLiteral("/ARCA.PNG: ")
                                                : QStringLiteral("/logo.jpg: "))
                + razon->second))
                << c.caso << messages().shown().first().text.toStdString();
        }
    }
    // The default cut-over date is written back the first time it is needed.
    EXPECT_EQ(Configuracion::Cfg(QStringLiteral("cfgFechaInicioeFacARCA")), u"01/12/2024");
}

TEST_F(AuxiliarComprobantesQRTest, row_holds_what_the_component_drew_and_each_workstation_its_own)
{
    FabricaQRPrueba dibuja(false);
    FabricaQRPrueba falla(true);
    // The demo's cut-over date is long past: the new logo.
    const QByteArray arca = testsupport::readFile(m_dir.filePath("ARCA.PNG"));
    environment().setComputerName("caja02");
    genera("FC", "000200002005A");
    environment().setComputerName("PUESTO01");

    {
        ScopedService<FabricaComponenteQR> servicio(dibuja);
        genera("FC", "000200002005A");
        genera("FC", "000200002005A");
    }
    const QList<FilaQR> dibujada = filasQR("000200002005A");
    {
        ScopedService<FabricaComponenteQR> servicio(falla);
        genera("FC", "000200002005A");
    }
    const QList<FilaQR> fallida = filasQR("000200002005A");

    ASSERT_EQ(dibujada.size(), 1);
    EXPECT_EQ(dibujada.first().qr, QByteArray("imagen del componente"));
    EXPECT_EQ(dibujada.first().autoridad, arca);
    ASSERT_EQ(fallida.size(), 1);
    EXPECT_TRUE(fallida.first().qr.isEmpty());
    EXPECT_TRUE(fallida.first().autoridad.isEmpty());
    EXPECT_EQ(filasQR("000200002005A", "CAJA02|OPERADOR").size(), 1);
}

TEST_F(AuxiliarComprobantesQRTest, tool_writes_the_stored_qr_image_or_says_there_is_none)
{
    const struct
    {
        const char* id;
        const char* buffer; // the voucher the buffer is filled for first
        int salida;
        const char* error;
    } casos[] = {
        { "000200002001A", "000200002001A", 0, "" },
        // The buffer holds another voucher: nothing stored for this one.
        { "000200002005A", "000200002002B", 2, "El comprobante no tiene imagen QR" },
    };
    for (const auto& c : casos) {
        const QString png = m_dir.filePath(QStringLiteral("qr_%1.png").arg(QLatin1String(c.id)));

        herramienta("buffer", { "--tc", "FC", "--id", c.buffer });
        const Salida s = herramienta("qr", { "--tc", "FC", "--id", c.id, "--out", png });

        EXPECT_EQ(s.codigo, c.salida) << s.error.toStdString();
        EXPECT_TRUE(s.error.contains(c.error)) << s.error.toStdString();
        if (c.salida == 0)
            EXPECT_TRUE(
                leeQR(testsupport::readFile(png)).contains(QLatin1String("\"nroCmp\":2001")));
        else
            EXPECT_FALSE(QFile::exists(png));
    }
}

} // namespace
