#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "data/TurnoPuesto.h"
#include "platform/qt/SqliteText.h"
#include "reportengine/PdfTools.h"
#include "support/BaseDemo.h"
#include "support/DemoDatabaseFiles.h"
#include "support/ToolProcess.h"
#include "support/TestFiles.h"

using namespace Qt::StringLiterals;

namespace {

struct Corrida
{
    int salida = -1;
    QString errores;
};

// `carpetaPrograma`, when given, is the program folder the tool reads its files from;
// `descriptores`, when given, the most files the tool may hold open at once.
Corrida rpVoucher(
    const QStringList& argumentos, const QString& carpetaPrograma = QString(), int descriptores = 0)
{
    static QTemporaryDir runtime;
    QProcessEnvironment entorno = testsupport::toolEnvironment();
    entorno.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    if (!carpetaPrograma.isEmpty())
        entorno.insert(u"RP_TARIFOLIO_HOME"_s, carpetaPrograma);
    entorno.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess herramienta;
    herramienta.setProcessEnvironment(entorno);
    if (descriptores > 0) {
        // The tool starts with its standard files alone, whatever the test's runner left open.
        herramienta.setChildProcessModifier([descriptores] {
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            const rlimit limite { rlim_t(descriptores), rlim_t(descriptores) };
            ::setrlimit(RLIMIT_NOFILE, &limite);
        });
    }
    herramienta.start(QStringLiteral(RP_VOUCHER_EXE), argumentos);
    Corrida corrida;
    if (!herramienta.waitForFinished(120000) || herramienta.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "rp_voucher did not end";
        return corrida;
    }
    corrida.salida = herramienta.exitCode();
    corrida.errores = QString::fromUtf8(herramienta.readAllStandardError());
    return corrida;
}

// The words of `texto`: a subcommand and its arguments.
QStringList orden(const char* texto)
{
    return QString::fromUtf8(texto).split(u' ', Qt::SkipEmptyParts);
}

// The PDFs in `carpeta`, by name.
QStringList pdfsEn(const QString& carpeta)
{
    QStringList pdfs;
    for (const QString& pdf : QDir(carpeta).entryList({ u"*.pdf"_s }, QDir::Files, QDir::Name))
        pdfs << carpeta + u'/' + pdf;
    return pdfs;
}

QString textoPdf(const QString& pdf)
{
    return PdfTools::text(pdf).simplified();
}

// The QR symbol a reader finds on the first page of a PDF, decoded from its base64: the page
// drawn as a picture (pdftoppm) and read (zbarimg). A missing tool fails the test.
QString qrDePagina(const QString& pdf, const QString& carpeta)
{
    const QString imagen = carpeta + u"/pagina"_s;
    QProcess dibuja;
    dibuja.start(u"pdftoppm"_s, { "-png", "-r", "150", "-singlefile", pdf, imagen });
    if (!dibuja.waitForFinished(60000) || dibuja.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm no se pudo ejecutar (poppler-utils)";
        return QString();
    }
    QProcess lector;
    lector.start(u"zbarimg"_s, { "--raw", "-q", imagen + u".png"_s });
    if (!lector.waitForFinished(60000)) {
        ADD_FAILURE() << "zbarimg no se pudo ejecutar (zbar-tools)";
        return QString();
    }
    // The symbol opens the authority's address with the voucher's data in base64 after "?p=".
    const QString leido = QString::fromUtf8(lector.readAllStandardOutput().trimmed());
    const qsizetype datos = leido.indexOf("?p="_L1);
    if (!leido.startsWith("https://www.afip.gob.ar/fe/qr/?p="_L1) || datos < 0) {
        ADD_FAILURE() << "el QR no abre la dirección de la autoridad: " << leido.toStdString();
        return QString();
    }
    return QString::fromUtf8(QByteArray::fromBase64(leido.mid(datos + 3).toLatin1()));
}

// The statement that makes voucher `tc` `id` of the demo's `desde`: its header, with TOTAL
// `importe` and, when given, the authority's code `codigo`.
QString cabecera(const QString& tc, const QString& id, const QString& desde, const QString& importe,
    const QString& codigo = QString())
{
    return u"INSERT INTO V_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO,UNEGOCIO,FECHA,CUENTA,nombre,"
           "CondicionIva,documentotipo,DOCUMENTONUMERO,Moneda,IMPORTE,CodCpteAfip,IdVendedor,"
           "transporte) SELECT '%1', '%2', 0, UNEGOCIO, FECHA, CUENTA, nombre, CondicionIva, "
           "documentotipo, DOCUMENTONUMERO, Moneda, %3, %4, IdVendedor, transporte FROM V_MV_CPTE "
           "WHERE IDCOMPROBANTE = '%5'"_s.arg(tc, id, importe,
               codigo.isEmpty() ? u"CodCpteAfip"_s : u'\'' + codigo + u'\'', desde);
}

// An item line, its figures as SQL. What is left empty is article 000001 "Planta llave en mano",
// one unit (UN), the price as total and as price without VAT, and no VAT, discount or taxes.
struct Linea
{
    QString articulo = {};
    QString descripcion = {};
    QString cantidad = {};
    QString precio = {};
    QString total = {};
    QString neto = {};
    QString tasa = {};
    QString descuento = {};
    QString impuestos = {};
    QString unidad = {};
};

// The statement that gives voucher `tc` `id` the item lines `lineas`.
QString lineasDe(const QString& tc, const QString& id, const std::vector<Linea>& lineas)
{
    const auto o = [](const QString& valor, const char* siNo) {
        return valor.isEmpty() ? QString::fromUtf8(siNo) : valor;
    };
    const auto texto = [](const QString& t) { return u'\'' + t + u'\''; };
    QStringList filas;
    for (const Linea& l : lineas) {
        const QString cantidad = o(l.cantidad, "1");
        const QString unidad = texto(o(l.unidad, "UN"));
        filas << u'('
                + QStringList { texto(tc), texto(id), "0", texto(o(l.articulo, "000001")),
                      texto(o(l.descripcion, "Planta llave en mano")), unidad, cantidad, l.precio,
                      l.total.isEmpty() ? l.precio : l.total, l.neto.isEmpty() ? l.precio : l.neto,
                      o(l.tasa, "0"), o(l.descuento, "0"), o(l.impuestos, "0"), cantidad, unidad,
                      "1", cantidad }
                      .join(u", "_s)
                + u')';
    }
    return u"INSERT INTO V_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,"
           "DESCRIPCION,IdUnidad,CANTIDAD,IMPORTE,Total,IMPORTE_S_IVA,alicIva,PorcDto,"
           "Impuestos,CantidadUd,IdUnidadBase,Equiv_UDBase,CANTIDAD_ORIGEN) VALUES "_s
        + filas.join(u", "_s);
}

// The statement that gives voucher `tc` `id` an other concept: its text, its amount and that
// amount without VAT.
QString conceptoDe(const QString& tc, const QString& id, const QString& texto,
    const QString& importe, const QString& neto)
{
    return u"INSERT INTO V_MV_CPTE_Observ (TC,IDCOMPROBANTE,IDCOMPLEMENTO,Tipo_Obs,"
           "Observacion,Importe,Importe_S_IVA) VALUES ('%1', '%2', 0, 'OC', '%3', "
           "%4, %5)"_s.arg(tc, id, texto, importe, neto);
}

using testsupport::BaseDemo;

class RpVoucherPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = testsupport::writeDemoDatabases(m_dir.path(), 20);
        ASSERT_FALSE(m_db.isEmpty());
        m_archivos = QDir(m_dir.path()).entryList(QDir::Files);
    }

    // A copy of the test's databases in the folder `carpeta`, for a run on data of its own: the
    // copy's DEMO.db.
    QString copiaDeLaBase(const QString& carpeta) const
    {
        EXPECT_TRUE(QDir().mkpath(carpeta));
        for (const QString& archivo : m_archivos)
            EXPECT_TRUE(QFile::copy(m_dir.filePath(archivo), carpeta + u'/' + archivo));
        return carpeta + u"/DEMO.db"_s;
    }

    // rp_voucher's `argumentos`, the subcommand first, on the test's database unless they name
    // another with --db.
    Corrida corre(const QStringList& argumentos, int descriptores = 0) const
    {
        if (argumentos.contains("--db"))
            return rpVoucher(argumentos, QString(), descriptores);
        return rpVoucher(argumentos.mid(0, 1) + QStringList { "--db", m_db } + argumentos.mid(1),
            QString(), descriptores);
    }

    // The PDFs of a form printed by rp_voucher (the subcommand and its arguments, without the
    // database and the folder) or rendered by rp_render (`comando` opening with "rp_render"),
    // into `carpeta`; none when the print fails.
    QStringList imprime(const QStringList& comando, const QString& carpeta) const
    {
        if (comando[0] == u"rp_render") {
            const QString pdf = carpeta + u".pdf"_s;
            QProcess render;
            render.setProcessEnvironment(testsupport::toolEnvironment());
            render.start(QStringLiteral(RP_RENDER_EXE),
                comando.mid(1) + QStringList { "--db", m_db, "--format", u"pdf"_s, "--out", pdf });
            EXPECT_TRUE(render.waitForFinished(120000));
            EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
            return render.exitCode() == 0 ? QStringList { pdf } : QStringList();
        }
        const Corrida c = corre(comando + QStringList { "--pdf", carpeta });
        EXPECT_EQ(c.salida, 0) << c.errores.toStdString();
        // An order's printing rules print its lines once more.
        return pdfsEn(carpeta);
    }

    QTemporaryDir m_dir;
    QString m_db;
    QStringList m_archivos; // the databases' files
};

// What a run cannot do ends it with a failure that says why, and leaves no file: what it cannot
// print with status 2 and one line, before making anything; a run stopped short with status 1,
// naming each voucher not printed. A count at its limits is taken, and the prints of another
// stored type find their voucher and fill the buffer under the type their form reads.
TEST_F(RpVoucherPrint, a_run_that_cannot_do_its_work_ends_with_a_failure_and_says_why)
{
    const QString cosas = m_dir.filePath(u"cosas"_s);
    ASSERT_TRUE(QDir().mkpath(cosas));
    const QString enlace = cosas + u"/ENLACE.db"_s;
    ASSERT_TRUE(QFile::link(cosas + u"/NADA.db"_s, enlace));
    const QString tuberia = cosas + u"/TUBERIA.db"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(tuberia).constData(), 0644), 0);
    const QString falta = cosas + u"/NOESTA.rpt"_s;
    const QString malo = cosas + u"/malo.rpt"_s;
    testsupport::writeFile(malo, "<no es xml");
    // A form whose name makes the file's too long for the folder: found out only when its
    // writer makes the file.
    const QString largo = cosas + u'/' + QString(250, u'F') + u".rpt"_s;
    ASSERT_TRUE(QFile::copy(QStringLiteral(RP_SOURCE_DIR "/share/reports/FC.rpt"), largo));
    const QString puerto = cosas + u"/tty-nada"_s;
    const QStringList facturas = BaseDemo(m_db).columna(
        "SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'FC' ORDER BY IDCOMPROBANTE LIMIT 3");
    ASSERT_EQ(facturas.size(), 3);

    const QString noImpreso = u"No se imprimió el comprobante "_s;
    const QString fc = u"FC 000200001201A: "_s;
    const QStringList pdf { "--pdf", "@pdf" };
    const QStringList recibo = orden("recibo --tc CB --id 000200000800X");
    const QStringList buffer = orden("buffer --tc FC --id 000200001201A");
    const QStringList factura = orden("print --tc FC --id 000200001201A --una-copia") + pdf;
    const QStringList asiento = orden("asiento --tc AS --id 000200000001X --periodo 2026") + pdf;
    const QString fecha
        = u"UPDATE V_MV_CPTE SET FECHA = '%1' WHERE TC = 'FC' AND IDCOMPROBANTE = '000200001201A'"_s;
    const QString noAbre = u"Error de Comunicacion con el Puerto seleccionado (%1) "
                           "verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO "
                           "SE HA IMPRESO"_s.arg(puerto);
    const QString sinFormulario = u"No se encuentra el Formulario "_s + falta;
    const QString sinDatos = u": no hay datos para los criterios elegidos"_s;
    const QString noCabe = u"%1 no cabe en el campo «%2»"_s;
    // A voucher copied from another with one line: by default a thousand units at
    // 922.337.203.685,47, whose price fits and whose line total does not.
    const auto enorme
        = [](const char* tc, const char* id, const char* desde, const char* cantidad = "1000",
              const char* precio = "922337203685.47", const char* total = "922337203685470") {
              return QStringList { cabecera(QLatin1String(tc), QLatin1String(id),
                                       QLatin1String(desde), QLatin1String(total)),
                  lineasDe(QLatin1String(tc), QLatin1String(id),
                      { { {}, {}, cantidad, precio, total } }) };
          };
    const struct
    {
        QStringList argumentos; // the subcommand first; "@pdf" is the case's folder
        int salida;
        QStringList dice; // each in the error output
        QStringList preparacion = {}; // run on a copy of the database of the case's own
        int descriptores = 0; // the most files the tool may hold open at once
        QStringList impreso = {}; // the one file printed and a text of it
        QString carpetaPrograma = {};
    } casos[] = {
        { orden("print --tc ZZZ --id 000200001201A") + pdf, 2,
            { "Tipo de comprobante desconocido: ZZZ" } },
        { orden("print --tc FC --id 000200009999A") + pdf, 2,
            { "No se encontró el comprobante FC 000200009999A" } },
        { orden("print --tc AS --id 000200000001X") + pdf, 2, { "Falta --fecha" } },
        // An entry is printed into a folder only.
        { orden("asiento --tc AS --id 000200000001X --mes 11 --numero 5001 --periodo 2026"), 2,
            { "Uso: rp_voucher asiento --db" } },
        { orden("print --tc FC --id 000200001201A --hasta 000200001200A") + pdf, 2,
            { "El comprobante final (--hasta 000200001200A) es anterior al inicial" } },
        { orden("recibo --tc FC --id 000200001201A"), 2,
            { "El tipo FC no es un recibo ni una orden de pago" } },
        { recibo + orden("--copias-por-pagina -5"), 2,
            { "El valor de --copias-por-pagina no puede ser negativo: -5" } },
        { recibo + orden("--items -2147483648"), 2,
            { "El valor de --items no puede ser negativo: -2147483648" } },
        { recibo + orden("--items 2147483647"), 2,
            { "Ningún recibo tiene tantos renglones: 2147483647 (a lo sumo 100000)" } },
        { recibo + orden("--copias-por-pagina 0"), 0, {} },
        { recibo + orden("--items 20"), 0, {} },
        // The most lines a receipt may have.
        { recibo + orden("--items 100000"), 0, {} },
        { buffer + QStringList { "--db", m_dir.path() }, 2, { "es una carpeta, no un archivo." } },
        { buffer + QStringList { "--db", "/dev/null" }, 2,
            { "es un dispositivo, no un archivo." } },
        { buffer + QStringList { "--db", enlace }, 2,
            { "es un enlace a un archivo que no existe." } },
        { buffer + QStringList { "--db", tuberia }, 2,
            { "es una tubería con nombre (FIFO), no un archivo." } },
        { asiento + orden("--mes 13 --numero 5001"), 2,
            { "El mes 13 no es un mes: --mes va de 1 a 12" } },
        { asiento + orden("--mes 11 --numero -1"), 2,
            { "El número de asiento -1 no es válido: --numero es un entero desde 1" } },
        { asiento + orden("--mes 11 --numero 9999"), 2,
            { "No se encontró el asiento AS 000200000001X del período 2026, mes 11, número "
              "9999" } },
        { orden("asiento --tc AS --id 000299999999X") + pdf, 2,
            { "No se encontró el asiento AS 000299999999X\n" } },
        { asiento + orden("--numero 5001"), 2, { "Falta --mes: " } },
        { asiento + orden("--mes 11"), 2, { "Falta --numero: " } },
        { factura, 1, { "Se perdio la conexion con la base de datos " }, {}, 6 },
        // The forms are there: the limit of open files is named, not the report settings.
        { factura, 1,
            { fc
                + "no se puede abrir el formulario: el programa no puede tener más archivos "
                  "abiertos a la vez" },
            {}, 8 },
        // Days written as days that are none.
        { factura, 1,
            { noImpreso + fc + "AgregaQRFactura: V_MV_CPTE.FECHA: '0000-00-00' no es una fecha" },
            { fecha.arg("0000-00-00") } },
        { buffer, 1,
            { "Omitido en " + fc
                + "AgregaQRFactura: V_MV_CPTE.FECHA: '1900-02-29' no es una fecha" },
            { fecha.arg("1900-02-29") } },
        { recibo + pdf, 1,
            { noImpreso
                + "CB 000200000800X: MV_APLICACION.IMPORTE de FC 000200001201A: 'abc' no es un "
                  "importe" },
            { "UPDATE MV_APLICACION SET IMPORTE = 'abc' WHERE IDCOMPROBANTE = '000200000800X'" } },
        { factura + QStringList { "--formulario", falta }, 1,
            { noImpreso + fc + "no se encuentra el formulario", sinFormulario } },
        // An order's bar print, shown on the screen.
        { orden("print --tc PEBR --id 000300000101X --una-copia --destino pantalla") + pdf
                + QStringList { "--formulario", falta },
            1, { noImpreso + "PEBR 000300000101X: no se encuentra el formulario", sinFormulario } },
        { factura + QStringList { "--formulario", malo }, 1,
            { noImpreso + fc + malo + ":1:8: XML mal formado" } },
        { factura, 1, { noImpreso + fc + "AgregaQRFactura fila: " },
            { "CREATE TRIGGER rechaza_qr BEFORE INSERT ON AUX_MV_CPTEQR BEGIN SELECT "
              "RAISE(ABORT, 'qr rechazado'); END" } },
        { factura, 1, { noImpreso + fc + "AgregaQRFactura fila: " },
            { "DROP TABLE AUX_MV_CPTEQR",
                "CREATE TABLE AUX_MV_CPTEQR (ID INTEGER PRIMARY KEY, Usuario varchar(50) COLLATE "
                "TEXTO, TC varchar(4) COLLATE TEXTO, IdComprobante varchar(10) COLLATE TEXTO, "
                "muestra_logo varchar(2) COLLATE TEXTO, QR_AFIP image, IMG_AFIP image, "
                "LOGO_EMPRESA image)" } },
        { orden("ticket --tc PE --cocina --id 000300000101X --puerto") << puerto, 1, { noAbre }, {},
            0, {}, m_dir.path() },
        // The voucher print that sends the order's kitchen print there.
        { orden("print --tc PEC --una-copia --id 000300000101X --puerto") << puerto << pdf, 1,
            { noAbre, noImpreso + "PEC 000300000101X: el ticket no salió por la comandera\n" }, {},
            0, {}, m_dir.path() },
        // Without the buffer filled the form has no rows: "No hay datos" is no print.
        { orden("print --tc FC --id 000200002002B --una-copia --sin-buffer") + pdf, 1,
            { noImpreso + "FC 000200002002B" + sinDatos } },
        // A sales voucher's id under a stock type runs no report at all.
        { orden("print --tc RM --id 000200003002R --una-copia") + pdf, 1,
            { noImpreso + "RM 000200003002R" + sinDatos } },
        { orden("print --tc FC --una-copia --formulario")
                << largo << "--id" << facturas[0] << "--hasta" << facturas[2] << pdf,
            1,
            { "No se pudo guardar el comprobante FC " + facturas[0],
                "No se pudo guardar el comprobante FC " + facturas[1],
                "No se pudo guardar el comprobante FC " + facturas[2] } },
        // A figure of the money range wider than its column names the voucher, the field and
        // the figure.
        { orden("print --tc FC --id 000200008101A --una-copia") + pdf, 1,
            { "FC 000200008101A", noCabe.arg("El importe 922.337.203.685.470,00", "Total") },
            enorme("FC", "000200008101A", "000200002001A") },
        { orden("print --tc NP --id 000200008102X --una-copia") + pdf, 1,
            { "NP 000200008102X", noCabe.arg("El importe 922.337.203.685.470,00", "Importe") },
            enorme("NP", "000200008102X", "000200003001X") },
        // A price too wide for its column, on a line whose amount fits.
        { orden("print --tc NP --id 000200008103X --una-copia") + pdf, 1,
            { "NP 000200008103X", noCabe.arg("El importe 922.337.203.685.470,00", "Precio") },
            enorme("NP", "000200008103X", "000200003001X", "0.001", "922337203685470",
                "922337203685.47") },
        // A quantity too wide for its column, on a line whose price and amount fit.
        { orden("print --tc FC --id 000200008104A --una-copia") + pdf, 1,
            { "FC 000200008104A", noCabe.arg("La cantidad 9999999,999", "Cantidad") },
            enorme("FC", "000200008104A", "000200002001A", "9999999.999", "0.01", "100000") },
        { orden("print --tc FCC --id 000100008106A --una-copia") + pdf, 1,
            { "FCC 000100008106A", noCabe.arg("La cantidad 9.999.999,999", "Cantidad") },
            { u"INSERT INTO C_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO,FECHA,CUENTA,IMPORTE) SELECT "
              "TC, '000100008106A', 0, FECHA, CUENTA, 100000 FROM C_MV_CPTE WHERE TC = 'FCC' AND "
              "IDCOMPROBANTE = '000100005500A'"_s,
                u"INSERT INTO C_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,"
                "DESCRIPCION,IdUnidad,CANTIDAD,IMPORTE,Total) VALUES ('FCC', '000100008106A', 0, "
                "'000001', 'Planta llave en mano', 'UN', 9999999.999, 0.01, 100000)"_s } },
        { recibo + pdf, 1,
            { "CB 000200000800X", noCabe.arg("El importe 1.500.000.000.000,25", "Aplicado") },
            { u"UPDATE MV_APLICACION SET IMPORTE = 1500000000000.25 WHERE IDCOMPROBANTE = "
              "'000200000800X'"_s } },
        { asiento + orden("--mes 11 --numero 5001"), 1,
            { "AS 000200000001X", noCabe.arg("El importe 922.337.203.685.470,00", "Debe") },
            { u"UPDATE MV_ASIENTOS SET Importe = 922337203685470 WHERE TC = 'AS' AND [NUMERO "
              "ASIENTO] = 5001"_s } },
        // The third-party print of a work order, stored as "OT".
        { orden("print --tc T3 --id 000200002007X --una-copia") + pdf, 0, {}, {}, 0,
            { "01-RP_MV_3ros.pdf", "Flexible mallado 40 cm" } },
        // The second bar's print of an order, stored as "PE".
        { orden("print --tc PEBR --id 000300000101X --una-copia") + pdf, 0, {}, {}, 0,
            { "01-COMANDA_BAR2.pdf", "COMANDA BAR 2" } },
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(u' ').toStdString());
        const QString carpeta = m_dir.filePath(u"caso%1"_s.arg(n++));
        QString db = m_db;
        if (!c.preparacion.isEmpty()) {
            db = copiaDeLaBase(carpeta + u"-base"_s);
            const BaseDemo base(db);
            for (const QString& sql : c.preparacion)
                base.ejecuta(sql);
        }
        QStringList argumentos = c.argumentos;
        argumentos.replaceInStrings(u"@pdf"_s, carpeta);
        if (!argumentos.contains(u"--db"_s))
            argumentos = argumentos.mid(0, 1) + QStringList { "--db", db } + argumentos.mid(1);

        const Corrida r = rpVoucher(argumentos, c.carpetaPrograma, c.descriptores);

        EXPECT_EQ(r.salida, c.salida) << r.errores.toStdString();
        for (const QString& dice : c.dice)
            EXPECT_TRUE(r.errores.contains(dice)) << dice.toStdString() << "\n"
                                                  << r.errores.toStdString();
        // Refused before anything is made: not even the folder.
        EXPECT_TRUE(c.salida != 2 || (r.errores.count(u'\n') == 1 && !QDir(carpeta).exists()))
            << r.errores.toStdString();
        const bool sinFilas = c.dice.join(u'\n').contains(sinDatos);
        EXPECT_EQ(r.errores.contains(u"no hay datos"_s), sinFilas) << r.errores.toStdString();
        const QString texto
            = c.impreso.isEmpty() ? QString() : textoPdf(carpeta + u'/' + c.impreso[0]);
        // The page a print without rows made is not judged here.
        EXPECT_TRUE(sinFilas || pdfsEn(carpeta).size() == c.impreso.size() / 2);
        EXPECT_TRUE(c.impreso.isEmpty() || texto.contains(c.impreso[1])) << texto.toStdString();
        EXPECT_FALSE(texto.contains("No hay datos"_L1));
    }
}

// An amount printed "1.234,56" in cents.
std::optional<qint64> centavos(const QString& texto)
{
    static const QRegularExpression forma(u"^-?\\d{1,3}(\\.\\d{3})*,\\d\\d$"_s);
    if (!forma.match(texto).hasMatch())
        return std::nullopt;
    QString digitos = texto;
    digitos.remove(u'.').remove(u',');
    return digitos.toLongLong();
}

double numero(QString texto)
{
    return texto.remove(u'.').replace(u',', u'.').toDouble();
}

// Rounded to the cent half away from zero, as an accountant rounds.
qint64 redondeo(double centavosExactos)
{
    return static_cast<qint64>(centavosExactos < 0 ? std::ceil(centavosExactos - 0.5 - 1e-6)
                                                   : std::floor(centavosExactos + 0.5 + 1e-6));
}

// What one printed sales voucher says, read from its text.
struct Impreso
{
    struct Linea
    {
        QString texto;
        double cantidad = 0; // quantity, or hours of a task
        QString unidad; // an item's unit
        double precio = 0;
        double bonificacion = 0;
        qint64 total = 0;
    };
    QString numero;
    std::vector<Linea> items;
    std::vector<Linea> tareas;
    std::vector<qint64> conceptos;
    std::map<double, qint64> netos; // letters A and M: net by rate ("No gravado", "Exento" at 0)
    qint64 exento = 0; // letters A and M: what the breakdown prints as "Exento"
    std::map<double, qint64> iva; // letters A and M: VAT by rate
    std::map<double, qint64> contenido; // other letters: VAT contained by rate
    std::map<QString, qint64> fueraDeIva; // what the breakdown lists beside the rates, by text
    std::optional<qint64> total;
    QString letras; // the amount in words, without "Son" and the cents
    std::optional<int> centavosEnLetras;
    bool sujetaARetencion = false;
    // Pages (from 0) of the last line (item, task or other concept) and of the totals block's
    // parts: the words, each line of the breakdown, the TOTAL.
    int paginaUltimaLinea = -1;
    std::set<int> paginasTotales;
};

Impreso leeImpreso(const QString& texto)
{
    const QString monto = u"(-?[\\d.]+,\\d\\d)"_s;
    // A quantity is followed by its unit; a unit price prints with the site's configured
    // decimals.
    const QRegularExpression item(
        u"^\\s*(\\S+)\\s+(.*\\S)\\s+(\\d[\\d.]*(?:,\\d+)?)\\s+([^\\s\\d]\\S*)"_s
        + u"\\s+(-?[\\d.]+(?:,\\d+)?)\\s+(\\d+(?:[.,]\\d+)?)\\s+"_s + monto + u"\\s*$"_s);
    const QRegularExpression tarea(u"^\\s*(\\S+)\\s+(.*\\S)\\s+(\\d+):(\\d\\d) h\\s+"_s
        + u"(-?[\\d.]+(?:,\\d+)?)\\s+"_s + monto + u"\\s*$"_s);
    const QRegularExpression concepto(u"^\\s+(\\S.*\\S)\\s{2,}"_s + monto + u"\\s*$"_s);
    const QRegularExpression porTasa(
        u"^\\s*(Neto gravado|IVA contenido|IVA|No gravado|Exento) ?([\\d,]*)(?: %)?\\s+"_s + monto
        + u"\\s*$"_s);
    const QRegularExpression total(u"^\\s*TOTAL(?: \\S+)?\\s+"_s + monto + u"\\s*$"_s);
    const QRegularExpression letras(u"^Son (.*) \\S+ con (\\d\\d)/100"_s);
    const QRegularExpression numeroCpte(u"Nº (\\d{4})-(\\d{8})"_s);
    // Beside the rates the breakdown lists, under their own text, what is not VAT.
    const QRegularExpression otroRenglon(u"^\\s{20,}(\\S.*\\S)\\s{2,}"_s + monto + u"\\s*$"_s);

    Impreso impreso;
    bool enConceptos = false;
    bool enTotales = false; // from the amount in words on
    QString enLetras; // the words, gathered over the lines they take
    int pagina = 0;
    for (QString linea : texto.split(u'\n')) {
        pagina += int(linea.count(u'\f'));
        linea.remove(u'\f');
        QRegularExpressionMatch m;
        if (impreso.numero.isEmpty() && (m = numeroCpte.match(linea)).hasMatch())
            impreso.numero = m.captured(1) + m.captured(2);
        if (!enLetras.isEmpty()) {
            enLetras += u' ' + linea.trimmed();
            linea.clear();
        } else if (linea.startsWith("Son "_L1)) {
            enLetras = linea.trimmed();
            impreso.paginasTotales.insert(pagina);
            enConceptos = false;
            enTotales = true;
        }
        if (!enLetras.isEmpty()) {
            if ((m = letras.match(enLetras)).hasMatch()) {
                impreso.letras = m.captured(1);
                impreso.centavosEnLetras = m.captured(2).toInt();
                enLetras.clear();
            } else if (enLetras.size() > 400) {
                enLetras.clear();
            }
            continue;
        }
        if (linea.contains(u"OPERACIÓN SUJETA A RETENCIÓN"_s))
            impreso.sujetaARetencion = true;
        if (linea.trimmed() == "Otros Conceptos - Observaciones - Comentarios"_L1) {
            enConceptos = true;
        } else if ((m = tarea.match(linea)).hasMatch()) {
            impreso.tareas.push_back(
                { m.captured(2), m.captured(3).toDouble() + m.captured(4).toDouble() / 60, {},
                    numero(m.captured(5)), 0, *centavos(m.captured(6)) });
            impreso.paginaUltimaLinea = pagina;
        } else if ((m = item.match(linea)).hasMatch() && centavos(m.captured(7))) {
            impreso.items.push_back({ m.captured(2), numero(m.captured(3)), m.captured(4),
                numero(m.captured(5)), numero(m.captured(6)), *centavos(m.captured(7)) });
            impreso.paginaUltimaLinea = pagina;
        } else if (enTotales && (m = porTasa.match(linea)).hasMatch()) {
            impreso.paginasTotales.insert(pagina);
            const double tasa = m.captured(2).isEmpty() ? 0 : numero(m.captured(2));
            const qint64 importe = *centavos(m.captured(3));
            const QString rotulo = m.captured(1);
            if (rotulo == "IVA contenido"_L1)
                impreso.contenido[tasa] += importe;
            else if (rotulo == "IVA"_L1)
                impreso.iva[tasa] += importe;
            else
                impreso.netos[tasa] += importe;
            if (rotulo == "Exento"_L1)
                impreso.exento += importe;
        } else if ((m = total.match(linea)).hasMatch()) {
            impreso.total = centavos(m.captured(1));
            impreso.paginasTotales.insert(pagina);
        } else if (enTotales && (m = otroRenglon.match(linea)).hasMatch()) {
            impreso.fueraDeIva[m.captured(1)] += *centavos(m.captured(2));
            impreso.paginasTotales.insert(pagina);
        } else if (enConceptos && (m = concepto.match(linea)).hasMatch()) {
            impreso.conceptos.push_back(*centavos(m.captured(2)));
            impreso.paginaUltimaLinea = pagina;
        }
    }
    return impreso;
}

// What the database says a sales voucher charges: the rate of each item line, task and other
// concept in their order, the text the breakdown gives an other concept without VAT, and the
// internal taxes of the item lines.
struct Cargos
{
    std::vector<double> items;
    std::vector<double> tareas;
    std::vector<double> conceptos;
    std::vector<QString> textosConceptos;
    qint64 internos = 0;
};

Cargos cargosDe(const BaseDemo& base, const QString& tc, const QString& id)
{
    const QString cpte = u" WHERE TC = '%1' AND IDCOMPROBANTE = '%2' "_s.arg(tc, id);
    const auto columna = [&](const QString& sql) {
        std::vector<double> valores;
        for (const QStringList& f : base.filas(sql + cpte + u"ORDER BY ID"_s))
            valores.push_back(f[0].toDouble());
        return valores;
    };
    Cargos c;
    c.items = columna(u"SELECT alicIva FROM V_MV_CPTEINSUMOS"_s);
    c.tareas = columna(u"SELECT CASE WHEN valorHora_S_Iva = 0 THEN 0 ELSE ROUND((ValorHora - "
                       "valorHora_S_Iva) * 100.0 / valorHora_S_Iva, 1) END FROM V_MV_CPTETAREAS"_s);
    const QString conceptos
        = u" FROM V_MV_CPTE_Observ"_s + cpte + u"AND Tipo_Obs = 'OC' ORDER BY ID"_s;
    for (const QStringList& f : base.filas(u"SELECT CASE WHEN Importe_S_IVA = 0 THEN 0 ELSE "
                                           "ROUND((Importe - Importe_S_IVA) * 100.0 / "
                                           "Importe_S_IVA, 1) END, TRIM(REPLACE(Observacion, "
                                           "'''', ''))"_s
             + conceptos)) {
        c.conceptos.push_back(f[0].toDouble());
        c.textosConceptos.push_back(f[1]);
    }
    for (const double impuestos : columna(u"SELECT Impuestos FROM V_MV_CPTEINSUMOS"_s))
        c.internos += std::llround(impuestos * 100);
    return c;
}

// A printed sales voucher adds up as a shop's accountant adds it: each line is its quantity by
// its price less its discount; on letters A and M the nets of each rate are its lines, tasks
// and taxed concepts, each rate's VAT is worked out once on its net, and the nets, VAT, internal
// taxes and concepts without VAT (each under its own text) make up the TOTAL; on the other
// letters the lines, tasks, concepts and internal taxes make up the TOTAL and each rate's VAT
// contained comes from what is charged at that rate; the words say the TOTAL's cents.
// With `porLinea` false the prices print rounded, and a line's figures need not give its total.
void compruebaSumas(const Impreso& p, const Cargos& cargos, bool discrimina, const QString& texto,
    bool porLinea = true)
{
    SCOPED_TRACE(texto.toStdString());
    ASSERT_TRUE(p.total.has_value());
    ASSERT_EQ(p.items.size(), cargos.items.size());
    ASSERT_EQ(p.tareas.size(), cargos.tareas.size());
    ASSERT_EQ(p.conceptos.size(), cargos.conceptos.size());

    std::map<double, qint64> porTasa;
    std::map<QString, qint64> fueraDeIva;
    for (std::size_t i = 0; i < p.items.size(); ++i) {
        const Impreso::Linea& l = p.items[i];
        EXPECT_TRUE(
            !porLinea || redondeo(l.cantidad * l.precio * (100 - l.bonificacion)) == l.total)
            << l.texto.toStdString();
        porTasa[cargos.items[i]] += l.total;
    }
    for (std::size_t i = 0; i < p.tareas.size(); ++i) {
        const Impreso::Linea& l = p.tareas[i];
        EXPECT_TRUE(!porLinea || redondeo(l.cantidad * l.precio * 100) == l.total)
            << l.texto.toStdString();
        porTasa[cargos.tareas[i]] += l.total;
    }
    for (std::size_t i = 0; i < p.conceptos.size(); ++i) {
        if (discrimina && cargos.conceptos[i] == 0)
            fueraDeIva[cargos.textosConceptos[i]] += p.conceptos[i];
        else
            porTasa[cargos.conceptos[i]] += p.conceptos[i];
    }
    fueraDeIva[u"Impuestos internos"_s] += cargos.internos;
    std::erase_if(porTasa, [](const auto& par) { return par.second == 0; });
    std::erase_if(fueraDeIva, [](const auto& par) { return par.second == 0; });
    EXPECT_EQ(p.fueraDeIva, fueraDeIva);

    qint64 suma = cargos.internos;
    if (discrimina) {
        EXPECT_EQ(p.netos, porTasa);
        for (const auto& [rotulo, importe] : p.fueraDeIva) {
            if (rotulo != "Impuestos internos"_L1)
                suma += importe;
        }
        for (const auto& [tasa, neto] : p.netos) {
            suma += neto;
            if (tasa == 0)
                continue;
            EXPECT_EQ(p.iva.count(tasa) ? p.iva.at(tasa) : -1, redondeo(double(neto) * tasa / 100))
                << tasa;
            suma += p.iva.count(tasa) ? p.iva.at(tasa) : 0;
        }
        EXPECT_TRUE(p.contenido.empty());
    } else {
        std::map<double, qint64> contenido;
        for (const auto& [tasa, bruto] : porTasa) {
            suma += bruto;
            if (tasa != 0)
                contenido[tasa] = redondeo(double(bruto) * tasa / (100 + tasa));
        }
        EXPECT_EQ(p.contenido, contenido);
        for (const auto& [tasa, iva] : p.contenido)
            EXPECT_LE(iva, redondeo(double(*p.total) * tasa / (100 + tasa)));
        EXPECT_TRUE(p.netos.empty() && p.iva.empty());
    }
    EXPECT_EQ(suma, *p.total);
    ASSERT_TRUE(p.centavosEnLetras.has_value());
    EXPECT_EQ(*p.centavosEnLetras, std::abs(*p.total) % 100);
}

// Every sales voucher of the demo, and some made by hand, printed and read back, adds up; each
// names the customer's VAT condition, the tax authority's code of its letter, each line's unit,
// the voucher a note corrects and what the document is (an electronic credit invoice and a
// proforma credit note told apart from a plain invoice and credit note).
void sinCortesNiEncimados(const QString& pdf, const std::map<QString, int>& palabras);

TEST_F(RpVoucherPrint, every_sales_voucher_of_the_demo_adds_up)
{
    const BaseDemo base(m_db);
    for (const auto& [tc, id, desde] : { std::tuple { "FCE", "000200002905A", "000200002005A" },
             { "NCFP", "000200002904X", "000200002004X" } }) {
        base.ejecuta(
            cabecera(QLatin1String(tc), QLatin1String(id), QLatin1String(desde), u"IMPORTE"_s));
        base.ejecuta(
            u"INSERT INTO V_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,DESCRIPCION,"
            "IdUnidad,CANTIDAD,IMPORTE,Total,IMPORTE_S_IVA,alicIva,PorcDto,Impuestos,CantidadUd,"
            "IdUnidadBase,Equiv_UDBase,CANTIDAD_ORIGEN) SELECT '%1', '%2', 0, IDARTICULO,"
            "DESCRIPCION,IdUnidad,CANTIDAD,IMPORTE,Total,IMPORTE_S_IVA,alicIva,PorcDto,Impuestos,"
            "CantidadUd,IdUnidadBase,Equiv_UDBase,CANTIDAD_ORIGEN FROM V_MV_CPTEINSUMOS WHERE "
            "IDCOMPROBANTE = '%3' ORDER BY ID"_s.arg(
                QLatin1String(tc), QLatin1String(id), QLatin1String(desde)));
    }
    base.ejecuta("UPDATE V_MA_ARTICULOS SET EXENTO = CASE WHEN IDARTICULO = '000003' THEN 1 "
                 "ELSE 0 END");
    struct Desglose
    {
        qint64 total;
        std::map<double, qint64> contenido; // letter B
        std::map<double, qint64> netos; // letter A
        qint64 exento = 0;
    };
    std::map<QString, Desglose> aMano;
    // Letter B adds the VAT to a line stored without it: 1.500,00 + 21 % and 390,00 of internal
    // taxes; 1.210,00 with its VAT; a perception of 123,45.
    for (const auto& [tc, codigo] :
        { std::pair { "FC", "6" }, { "NC", "8" }, { "ND", "7" }, { "FCE", "206" } }) {
        base.ejecuta(cabecera(tc, u"000200007005B"_s, u"000200002002B"_s, u"3538.45"_s, codigo));
        base.ejecuta(lineasDe(tc, u"000200007005B"_s,
            { { {}, "Vino tinto", {}, "1500", {}, {}, "21", {}, "390" },
                { "000002", "Aceite", {}, "1210", {}, "1000", "21" } }));
        base.ejecuta(
            conceptoDe(tc, u"000200007005B"_s, u"Percepción IIBB 3 %"_s, u"123.45"_s, u"123.45"_s));
        aMano[tc + u" 000200007005B"_s] = { 353845, { { 21, 52500 } }, {} };
    }
    base.ejecuta(cabecera(u"FC"_s, u"000200007101A"_s, u"000200002001A"_s, u"2710.00"_s));
    base.ejecuta(lineasDe(u"FC"_s, u"000200007101A"_s,
        { { "000003", "Libro de texto", {}, "1000" }, { "000004", "Flete propio", {}, "500" },
            { "000005", "Tornillos", {}, "1000", {}, {}, "21" } }));
    // Letter A prints an article marked exempt as "Exento", one that is not as "No gravado".
    aMano[u"FC 000200007101A"_s] = { 271000, {}, { { 0, 150000 }, { 21, 100000 } }, 100000 };
    const std::map<QString, const char*> titulos
        = { { "FCE", "FACTURA DE CRÉDITO ELECTRÓNICA" }, { "NCFP", "NOTA DE CRÉDITO PROFORMA" },
              { "FP", "FACTURA PROFORMA" }, { "NC", "NOTA DE CRÉDITO" } };
    int vistos = 0;
    for (const QStringList& tipo :
        base.filas("SELECT TC, MIN(IDCOMPROBANTE), MAX(IDCOMPROBANTE) FROM V_MV_CPTE WHERE TC IN "
                   "('FC', 'NC', 'ND', 'FP', 'NCFP', 'FCE', 'PR', 'OT') GROUP BY TC ORDER BY TC")) {
        const QString tc = tipo[0];
        const QString carpeta = m_dir.filePath(u"sumas-"_s + tc);
        const Corrida c = corre({ "print", "--tc", tc, "--id", tipo[1], "--hasta", tipo[2],
            "--una-copia", "--pdf", carpeta });
        ASSERT_EQ(c.salida, 0) << tc.toStdString() << ": " << c.errores.toStdString();
        const auto ids = base.filas(u"SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE "
                                    "TC = '%1' ORDER BY IDCOMPROBANTE"_s.arg(tc));
        QStringList pdfs = pdfsEn(carpeta);
        std::sort(pdfs.begin(), pdfs.end(), [](const QString& a, const QString& b) {
            return a.section(u'/', -1).section(u'-', 0, 0).toInt()
                < b.section(u'/', -1).section(u'-', 0, 0).toInt();
        });
        ASSERT_EQ(pdfs.size(), qsizetype(ids.size())) << tc.toStdString();

        for (qsizetype k = 0; k < ids.size(); ++k) {
            const QString id = ids[k][0];
            SCOPED_TRACE((tc + u' ' + id).toStdString());
            ++vistos;
            const QString texto = PdfTools::text(pdfs[k]);
            sinCortesNiEncimados(pdfs[k], {});
            const Impreso p = leeImpreso(texto);
            ASSERT_EQ(p.numero, id.left(12)) << texto.toStdString();
            if (const auto titulo = titulos.find(tc); titulo != titulos.end()) {
                EXPECT_TRUE(texto.split(u'\n').value(0).simplified().endsWith(
                    QString::fromUtf8(titulo->second)))
                    << texto.toStdString();
            }
            // The customer's VAT condition, and the tax authority's code of the letter.
            static const QRegularExpression condicion(
                u"^\\s*IVA:\\s+\\S"_s, QRegularExpression::MultilineOption);
            EXPECT_TRUE(condicion.match(texto).hasMatch()) << texto.toStdString();
            static const std::map<QString, const char*> codigos = { { "FCA", "1" }, { "NDA", "2" },
                { "NCA", "3" }, { "FCB", "6" }, { "NDB", "7" }, { "NCB", "8" } };
            if (const auto codigo = codigos.find(tc + id.right(1)); codigo != codigos.end()) {
                EXPECT_TRUE(texto.contains(u"Cód. "_s + QLatin1String(codigo->second)))
                    << texto.toStdString();
            }
            compruebaSumas(
                p, cargosDe(base, tc, id), id.endsWith(u'A') || id.endsWith(u'M'), texto);
            if (const auto e = aMano.find(tc + u' ' + id); e != aMano.end()) {
                EXPECT_EQ(p.total, e->second.total);
                EXPECT_EQ(p.contenido, e->second.contenido);
                EXPECT_EQ(p.netos, e->second.netos);
                EXPECT_EQ(p.exento, e->second.exento);
            }

            const QString cpte = u" WHERE TC = '%1' AND IDCOMPROBANTE = '%2' "_s.arg(tc, id);
            const auto unidades
                = base.filas(u"SELECT IdUnidad FROM V_MV_CPTEINSUMOS"_s + cpte + u"ORDER BY ID"_s);
            ASSERT_EQ(unidades.size(), p.items.size());
            for (std::size_t i = 0; i < p.items.size(); ++i)
                EXPECT_EQ(p.items[i].unidad, unidades[i][0]) << p.items[i].texto.toStdString();
            // "FC A 0002-00001201": type, letter, point of sale and number of the origin.
            const QStringList origen
                = base.filas(u"SELECT TcOrigen, ComprobanteOrigen FROM V_MV_CPTE"_s + cpte)[0];
            const QString asociado = u"Comprobante asociado: %1 %2 %3-%4"_s.arg(
                origen[0].trimmed(), origen[1].right(1), origen[1].left(4), origen[1].mid(4, 8));
            if ((tc == u"NC" || tc == u"ND") && !origen[1].trimmed().isEmpty()) {
                EXPECT_TRUE(texto.contains(asociado)) << texto.toStdString();
            } else {
                EXPECT_FALSE(texto.contains("Comprobante asociado"_L1));
            }
        }
    }
    EXPECT_GT(vistos, 20);
}

// Half away from zero: `numerador` / `divisor`, both positive.
qint64 divideRedondeando(qint64 numerador, qint64 divisor)
{
    return (2 * numerador + divisor) / (2 * divisor);
}

// The value Spanish words give ("Ciento Noventa Mil Novecientos Sesenta Y Cinco"), or -1 when a
// word is no number.
qint64 valorEnLetras(const QString& letras)
{
    static const std::map<QString, int> valores = { { "cero", 0 }, { "un", 1 }, { "uno", 1 },
        { "una", 1 }, { "dos", 2 }, { "tres", 3 }, { "cuatro", 4 }, { "cinco", 5 }, { "seis", 6 },
        { "siete", 7 }, { "ocho", 8 }, { "nueve", 9 }, { "diez", 10 }, { "once", 11 },
        { "doce", 12 }, { "trece", 13 }, { "catorce", 14 }, { "quince", 15 }, { "dieciseis", 16 },
        { "diecisiete", 17 }, { "dieciocho", 18 }, { "diecinueve", 19 }, { "veinte", 20 },
        { "veintiun", 21 }, { "veintiuno", 21 }, { "veintidos", 22 }, { "veintitres", 23 },
        { "veinticuatro", 24 }, { "veinticinco", 25 }, { "veintiseis", 26 }, { "veintisiete", 27 },
        { "veintiocho", 28 }, { "veintinueve", 29 }, { "treinta", 30 }, { "cuarenta", 40 },
        { "cincuenta", 50 }, { "sesenta", 60 }, { "setenta", 70 }, { "ochenta", 80 },
        { "noventa", 90 }, { "cien", 100 }, { "ciento", 100 }, { "doscientos", 200 },
        { "trescientos", 300 }, { "cuatrocientos", 400 }, { "quinientos", 500 },
        { "seiscientos", 600 }, { "setecientos", 700 }, { "ochocientos", 800 },
        { "novecientos", 900 } };
    QString llano;
    for (const QChar c : letras.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            llano += c.toLower();
    }
    qint64 total = 0;
    qint64 grupo = 0;
    for (const QString& palabra : llano.split(u' ', Qt::SkipEmptyParts)) {
        if (palabra == u"y")
            continue;
        if (palabra == u"mil") {
            total += std::max<qint64>(grupo, 1) * 1000;
            grupo = 0;
        } else if (palabra == u"millon" || palabra == u"millones") {
            total += std::max<qint64>(grupo, 1) * 1000000;
            grupo = 0;
        } else if (const auto v = valores.find(palabra); v != valores.end()) {
            grupo += v->second;
        } else {
            return -1;
        }
    }
    return total + grupo;
}

// An amount printed with or without thousands separators ("190965,42", "1.234,50"), in cents.
std::optional<qint64> centavosSueltos(const QString& texto)
{
    static const QRegularExpression sinPuntos(u"^-?\\d+,\\d\\d$"_s);
    if (!sinPuntos.match(texto).hasMatch())
        return centavos(texto);
    return QString(texto).remove(u',').toLongLong();
}

// The amount after a label that starts a column of the page, the currency between them
// ("Total aplicado  $  211.500,00").
std::optional<qint64> importeRotulado(const QString& texto, const QString& rotulo)
{
    const QRegularExpression forma(u"(?:^|\\s{2,})"_s + QRegularExpression::escape(rotulo)
            + u"\\s+(?:[^\\d\\s-]\\S*\\s+)?(-?[\\d.]+,\\d\\d)(?:\\s|$)"_s,
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = forma.match(texto);
    return m.hasMatch() ? centavos(m.captured(1)) : std::nullopt;
}

// Vouchers of every letter, of one line to three hundred, of fine quantities and prices, printed
// with four and two configured decimals: each adds up to the cent, a letter M carries its
// withholding legend, and the totals block prints whole on one page: that of the last lines when
// it fits there, else the top of the next one.
TEST_F(RpVoucherPrint, vouchers_of_every_letter_and_length_add_up_and_keep_their_totals_together)
{
    const BaseDemo base(m_db);
    struct Esperado
    {
        char letra;
        std::vector<qint64> totales; // each line's, in cents
        std::vector<qint64> precios; // each line's as stored, in ten-thousandths
        qint64 total = 0; // cents
    };
    std::map<QString, Esperado> esperados;
    const auto decimal = [](qint64 v, int escala, int decimales) {
        return QString::number(double(v) / escala, 'f', decimales);
    };
    int numero = 8100;
    for (const auto& [letra, codigo] :
        { std::pair { 'A', "1" }, { 'B', "6" }, { 'C', "11" }, { 'M', "51" }, { 'E', "19" } }) {
        // A and M discriminate VAT; C (a small taxpayer's) and E (an export) charge none.
        const bool discrimina = letra == 'A' || letra == 'M';
        const bool sinIva = letra == 'C' || letra == 'E';
        for (const int lineas : { 1, 30, 45, 300 }) {
            const QString id = u"00020000%1%2"_s.arg(++numero).arg(QChar(letra));
            Esperado& e = esperados[id];
            e.letra = letra;
            std::map<int, qint64> netos; // cents by rate in tenths of a percent
            std::vector<Linea> filas;
            for (int k = 0; k < lineas; ++k) {
                const bool exenta = lineas > 1 && k == lineas - 1;
                const int tasa = exenta || sinIva ? 0 : std::array { 210, 105, 270 }[k % 3];
                const qint64 milesimos = 1000 + 1375 * (k % 9);
                const qint64 neto = 3333 + 7919 * k % 2000000; // ten-thousandths
                const qint64 precio
                    = discrimina ? neto : divideRedondeando(neto * (1000 + tasa), 1000);
                const int bonificacion = (k % 5) * 125; // hundredths of a percent
                // In units of 1e-11: thousandths by ten-thousandths by ten-thousandths.
                const qint64 centavos
                    = divideRedondeando(milesimos * precio * (10000 - bonificacion), 1000000000);
                const qint64 internos = k % 5 == 0 && !exenta ? 800 * k + 37 : 0;
                e.totales.push_back(centavos);
                e.precios.push_back(precio);
                netos[tasa] += centavos;
                e.total += internos + (discrimina ? 0 : centavos);
                filas.push_back({ QString::number(1 + k % 20).rightJustified(6, u'0'),
                    exenta ? u"Libro de texto (exento)"_s : u"Bebida %1"_s.arg(k + 1),
                    decimal(milesimos, 1000, 3), decimal(precio, 10000, 4),
                    decimal(centavos, 100, 2), decimal(neto, 10000, 4),
                    QString::number(tasa / 10.0), QString::number(bonificacion / 100.0),
                    decimal(internos, 100, 2) });
            }
            base.ejecuta(lineasDe("FC", id, filas));
            // Ten hours of a task at a four-decimal hour price with VAT (a letter A task has no
            // net total in the buffer).
            if (letra == 'B' && lineas == 30) {
                const qint64 tarea = divideRedondeando(qint64(600) * 14938261, 60 * 100);
                e.total += tarea;
                base.ejecuta(u"INSERT INTO V_MV_CPTETAREAS (TC,IDCOMPROBANTE,"
                             "IDCOMPLEMENTO,IDTAREA,Descripcion,Horas,ValorHora,"
                             "Total,valorHora_S_Iva) VALUES ('FC', '%1', 0, '   1', "
                             "'Colocación', 600, 1493.8261, %2, 1234.567)"_s.arg(
                                 id, decimal(tarea, 100, 2)));
            }
            // Freight at 21 % (without VAT where the letter charges none) and a perception.
            const qint64 flete = 1000000;
            const qint64 percepcion = 123456;
            for (const auto& [texto, bruto, neto] :
                { std::tuple { "Flete a domicilio", sinIva ? flete : flete * 121 / 100, flete },
                    { "Percepción IIBB 3 %", percepcion, percepcion } }) {
                base.ejecuta(conceptoDe("FC", id, QString::fromUtf8(texto), decimal(bruto, 100, 2),
                    decimal(neto, 100, 2)));
                if (discrimina && bruto != neto)
                    netos[210] += neto;
                else
                    e.total += discrimina ? neto : bruto;
            }
            if (discrimina) {
                for (const auto& [tasa, neto] : netos)
                    e.total += neto + divideRedondeando(neto * tasa, 1000);
            }
            base.ejecuta(cabecera(
                "FC", id, u"000200002001A"_s, decimal(e.total, 100, 2), QLatin1String(codigo)));
        }
    }

    const double mm = 72 / 25.4;
    int conLasLineas = 0; // blocks on the page of their last lines, and on the next one
    int enLaSiguiente = 0;
    for (const int decimales : { 4, 2 }) {
        SCOPED_TRACE(decimales);
        base.ejecuta(u"UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = "
                     "'CantidadDecimales'"_s.arg(decimales));
        const QStringList pdfs
            = imprime({ "print", "--tc", "FC", "--una-copia", "--id", esperados.begin()->first,
                          "--hasta", esperados.rbegin()->first },
                m_dir.filePath(u"letras-%1"_s.arg(decimales)));
        ASSERT_EQ(pdfs.size(), qsizetype(esperados.size()));
        for (const QString& pdf : pdfs) {
            const QString texto = PdfTools::text(pdf);
            const Impreso p = leeImpreso(texto);
            const auto it = std::find_if(esperados.begin(), esperados.end(),
                [&](const auto& par) { return par.first.left(12) == p.numero; });
            ASSERT_NE(it, esperados.end()) << texto.toStdString();
            const Esperado& e = it->second;
            SCOPED_TRACE(it->first.toStdString());
            compruebaSumas(p, cargosDe(base, "FC", it->first), e.letra == 'A' || e.letra == 'M',
                texto, decimales == 4);
            ASSERT_EQ(p.items.size(), e.totales.size());
            for (std::size_t i = 0; i < p.items.size(); ++i) {
                EXPECT_EQ(p.items[i].total, e.totales[i]) << p.items[i].texto.toStdString();
                EXPECT_TRUE(
                    decimales < 4 || std::llround(p.items[i].precio * 10000) == e.precios[i])
                    << p.items[i].texto.toStdString();
            }
            EXPECT_EQ(p.total, e.total);
            EXPECT_EQ(valorEnLetras(p.letras), e.total / 100) << p.letras.toStdString();
            EXPECT_EQ(p.sujetaARetencion, e.letra == 'M');
            if (decimales == 4)
                continue;
            // The words, the breakdown and the TOTAL on one page: the last lines' or the next.
            ASSERT_EQ(p.paginasTotales.size(), 1u) << texto.toStdString();
            const int bloque = *p.paginasTotales.begin();
            const int lineas = p.paginaUltimaLinea;
            ASSERT_GE(lineas, 0);
            if (bloque == lineas) {
                ++conLasLineas;
                continue;
            }
            ++enLaSiguiente;
            ASSERT_EQ(bloque, lineas + 1) << texto.toStdString();
            const PdfTools::Words palabras = PdfTools::words(pdf);
            ASSERT_GT(palabras.pages.size(), std::size_t(bloque));
            // Heights on a page: from the page footer's top ("Página N de M") up.
            const auto pie = [&](int pagina) {
                double arriba = 1e9;
                for (const PdfTools::Word& w : palabras.words)
                    if (w.page == pagina && w.text == u"Página"_s)
                        arriba = std::min(arriba, w.y0);
                return arriba;
            };
            const auto fondo = [&](int pagina, double desde, double hasta) {
                double abajo = desde;
                for (const PdfTools::Word& w : palabras.words)
                    if (w.page == pagina && w.y0 >= desde && w.y1 < hasta)
                        abajo = std::max(abajo, w.y1);
                return abajo;
            };
            const auto son = std::find_if(palabras.words.begin(), palabras.words.end(),
                [&](const PdfTools::Word& w) { return w.page == bloque && w.text == u"Son"; });
            ASSERT_NE(son, palabras.words.end());
            // Right below the page header (8 mm of margin and 68 mm of header)...
            EXPECT_LT(fondo(bloque, 0, son->y0), 77 * mm);
            EXPECT_LT(son->y0, 80 * mm);
            // ...because it did not fit below the last lines, where the payment footer's band
            // (6 mm) stays, empty here.
            const double libre = pie(lineas) - fondo(lineas, 0, pie(lineas));
            const double alto = fondo(bloque, son->y0, pie(bloque)) - son->y0;
            EXPECT_LT(libre, alto + 8 * mm) << texto.toStdString();
        }
    }
    EXPECT_GT(conLasLineas, 0);
    EXPECT_GT(enLaSiguiente, 0);
}

namespace {

// The commands of imprime(): a voucher's print, a receipt's or payment order's, and a
// withholding certificate of the demo's payment order, rendered as voucher printing selects it.
QStringList print(const QString& tc, const QString& id)
{
    return QStringList { "print", "--tc", tc, "--id", id, "--una-copia" };
}

QStringList recibo(const char* tc, const char* id)
{
    return QStringList { "recibo", "--tc", QLatin1String(tc), "--id", QLatin1String(id) };
}

QStringList certificado(const char* definicion)
{
    return QStringList { u"rp_render"_s, "--definition",
        QStringLiteral(RP_SOURCE_DIR "/share/reports/") + QLatin1String(definicion), "--selection",
        u"{V_MV_CPTE.TC} = 'OPG' AND {V_MV_CPTE.IDCOMPROBANTE} = "
        "'000200000910X'"_s };
}

} // namespace

// Every receipt and payment order of the demo, printed and read back, adds up as an accountant
// adds it (a payment order's surplus is its advance); every numbered journal entry prints its
// number and its debits equal to its credits.
TEST_F(RpVoucherPrint, every_receipt_payment_order_and_entry_of_the_demo_adds_up)
{
    const BaseDemo base(m_db);
    // The last month and the first number are an entry's own.
    base.ejecuta("UPDATE MV_ASIENTOS SET MES_OPERATIVO = 12, [NUMERO ASIENTO] = 1 "
                 "WHERE [NUMERO ASIENTO] = 5001");
    // The text of the one PDF a subcommand prints into its own folder; empty when it fails.
    const auto unaImpresion = [&](const QStringList& comando, const QString& carpeta) {
        const QStringList pdfs = imprime(comando, m_dir.filePath(carpeta));
        EXPECT_EQ(pdfs.size(), 1);
        if (pdfs.size() != 1)
            return QString();
        sinCortesNiEncimados(pdfs[0], {});
        return PdfTools::text(pdfs[0]);
    };
    int recibos = 0;
    for (const QStringList& fila : base.filas(
             "SELECT TC, IDCOMPROBANTE FROM V_MV_CPTE WHERE TC IN ('CB', 'CBFP', 'CBCT', 'PG', "
             "'PGFP', 'OPG') ORDER BY TC, IDCOMPROBANTE")) {
        const QString tc = fila[0];
        const QString id = fila[1];
        SCOPED_TRACE((tc + u' ' + id).toStdString());
        const QString texto
            = unaImpresion({ "recibo", "--tc", tc, "--id", id }, u"recibo-"_s + tc + id);
        ASSERT_FALSE(texto.isEmpty());
        ++recibos;
        // The buffer's formulas reach the page: the customer's name beside the account.
        if (tc == u"CB" && id == u"000200000800X") {
            for (const char* esperado : { "RECIBO", "Nº 0002-00000800 X",
                     "Recibimos de: 1120002 - Constructora Los Álamos S.R.L." })
                EXPECT_TRUE(texto.simplified().contains(QString::fromUtf8(esperado))) << esperado;
        }

        // The lines: each document's total, applied and balance, each means of payment's amount
        // last on its line.
        static const QRegularExpression documento(
            u"^\\s*\\d\\d/\\d\\d/\\d{4}\\s+\\S+\\s+(-?[\\d.]+,\\d\\d)\\s+"
            "(-?[\\d.]+,\\d\\d)\\s+-?[\\d.]+(?:,\\d\\d)?(.*)$"_s);
        static const QRegularExpression alFinal(u"\\s(-?[\\d.]+,\\d\\d)\\s*$"_s);
        qint64 totales = 0;
        qint64 aplicados = 0;
        qint64 medios = 0;
        bool enLineas = false;
        for (const QString& linea : texto.split(u'\n')) {
            if (linea.contains("Medio de pago"_L1)) {
                enLineas = true;
                continue;
            }
            if (linea.trimmed().startsWith("Total comprobantes"_L1))
                break;
            if (!enLineas)
                continue;
            QString resto = linea;
            if (const QRegularExpressionMatch m = documento.match(linea); m.hasMatch()) {
                totales += centavosSueltos(m.captured(1)).value_or(-1);
                aplicados += centavosSueltos(m.captured(2)).value_or(-1);
                resto = m.captured(3);
            }
            if (const QRegularExpressionMatch m = alFinal.match(resto); m.hasMatch())
                medios += centavosSueltos(m.captured(1)).value_or(-1);
        }

        const auto rotulado
            = [&](const char* rotulo) { return importeRotulado(texto, QString::fromUtf8(rotulo)); };
        const std::optional<qint64> totalComprobantes = rotulado("Total comprobantes");
        const std::optional<qint64> aplicado
            = tc.startsWith(u'C') ? rotulado("Total aplicado") : rotulado("Total pagado");
        const std::optional<qint64> totalMedios = rotulado("Total medios de pago");
        const std::optional<qint64> diferencia = rotulado("Diferencia");
        ASSERT_TRUE(totalComprobantes && aplicado && totalMedios && diferencia)
            << texto.toStdString();
        EXPECT_EQ(totales, *totalComprobantes) << texto.toStdString();
        EXPECT_EQ(aplicados, *aplicado) << texto.toStdString();
        EXPECT_EQ(medios, *totalMedios) << texto.toStdString();
        qint64 cancelado = *totalMedios;
        for (const char* rotulo : { "Retenciones de IVA y otras", "Retenciones de Ganancias",
                 "Retenciones de Ingresos Brutos", "Retenciones SUSS", "Descuentos otorgados",
                 "Impuesto a las Ganancias", "IVA y otras", "Ingresos Brutos", "SUSS",
                 "Descuentos obtenidos" })
            cancelado += rotulado(rotulo).value_or(0);
        // What was handed over beyond what it settles stays as the supplier's advance; a
        // receipt has none.
        EXPECT_EQ(cancelado - *aplicado, *diferencia) << texto.toStdString();
        EXPECT_EQ(*diferencia, rotulado("Anticipo").value_or(0)) << texto.toStdString();
        static const QRegularExpression letras(
            u"(?:Recibimos|Pagamos) la suma de\\s+(.*\\S)\\s+Pesos Con (\\d\\d)/100"_s);
        const QRegularExpressionMatch enLetras = letras.match(texto);
        ASSERT_TRUE(enLetras.hasMatch()) << texto.toStdString();
        EXPECT_EQ(
            valorEnLetras(enLetras.captured(1)) * 100 + enLetras.captured(2).toInt(), *totalMedios)
            << enLetras.captured(0).toStdString();
    }
    EXPECT_GT(recibos, 10);

    int asientos = 0;
    for (const QStringList& fila : base.filas(
             "SELECT DISTINCT TC, SUCURSAL || NUMERO || LETRA, MES_OPERATIVO, [NUMERO ASIENTO], "
             "PERIODO FROM MV_ASIENTOS WHERE [NUMERO ASIENTO] IS NOT NULL ORDER BY 1, 2, 4")) {
        SCOPED_TRACE(fila.join(u' ').toStdString());
        const QString texto = unaImpresion({ "asiento", "--tc", fila[0], "--id", fila[1], "--mes",
                                               fila[2], "--numero", fila[3], "--periodo", fila[4] },
            u"asiento-"_s + fila.join(u'-'));
        ASSERT_FALSE(texto.isEmpty());
        ++asientos;
        EXPECT_TRUE(texto.contains(QRegularExpression(u"Asiento Nº %1\\b"_s.arg(fila[3]))))
            << texto.toStdString();
        static const QRegularExpression totales(
            u"^\\s*Totales\\s+(-?[\\d.]+,\\d\\d)\\s+(-?[\\d.]+,\\d\\d)\\s*$"_s);
        static const QRegularExpression importe(u"(?:^|\\s)(-?[\\d.]+,\\d\\d)(?=\\s|$)"_s);
        std::optional<qint64> debe;
        std::optional<qint64> haber;
        qint64 lineas = 0;
        for (const QString& linea : texto.split(u'\n')) {
            if (const QRegularExpressionMatch m = totales.match(linea); m.hasMatch()) {
                debe = centavos(m.captured(1));
                haber = centavos(m.captured(2));
                continue;
            }
            // Each line's amount, on the debit or the credit side.
            if (QRegularExpression(u"^\\s*\\d{7}\\s"_s).match(linea).hasMatch()) {
                for (auto it = importe.globalMatch(linea); it.hasNext();)
                    lineas += centavosSueltos(it.next().captured(1)).value_or(-1);
            }
        }
        ASSERT_TRUE(debe && haber) << texto.toStdString();
        EXPECT_GT(*debe, 0);
        EXPECT_EQ(*debe, *haber) << texto.toStdString();
        EXPECT_EQ(lineas, *debe + *haber) << texto.toStdString();
    }
    EXPECT_GT(asientos, 10);
}

// A printed page's words: each of `palabras` stands there as often as said; none holds a '#'
// fill, leaves its page or touches another word.
void sinCortesNiEncimados(const QString& pdf, const std::map<QString, int>& palabras)
{
    SCOPED_TRACE(pdf.toStdString());
    const PdfTools::Words leidas = PdfTools::words(pdf);
    ASSERT_FALSE(leidas.words.empty());
    const QString texto = PdfTools::text(pdf);
    for (const auto& [palabra, veces] : palabras)
        EXPECT_EQ(std::count_if(leidas.words.begin(), leidas.words.end(),
                      [&](const PdfTools::Word& w) { return w.text == palabra; }),
            veces)
            << palabra.toStdString() << "\n"
            << texto.toStdString();
    for (std::size_t i = 0; i < leidas.words.size(); ++i) {
        const PdfTools::Word& a = leidas.words[i];
        const PdfTools::Page& pagina = leidas.pages[std::size_t(a.page)];
        EXPECT_FALSE(a.text.contains(u'#')) << texto.toStdString();
        EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= pagina.width && a.y1 <= pagina.height)
            << a.text.toStdString();
        for (std::size_t j = i + 1; j < leidas.words.size(); ++j) {
            const PdfTools::Word& b = leidas.words[j];
            const bool tocan = a.page == b.page && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 - 0.5
                && b.y0 < a.y1 - 0.5;
            EXPECT_FALSE(tocan) << a.text.toStdString() << " / " << b.text.toStdString();
        }
    }
}

namespace {

// A text of `largo` characters of numbered words ("Razón01 Razón02 ..."), the last one cut where
// the length ends.
QString textoDePalabras(const QString& palabra, int largo)
{
    QString texto;
    for (int i = 1; texto.size() < largo; ++i)
        texto += (texto.isEmpty() ? QString() : u" "_s) + palabra
            + u"%1"_s.arg(i, 2, 10, QLatin1Char('0'));
    return texto.left(largo);
}

// The whole words of `texto` within its first `ancho` characters: what a column that wide keeps.
QStringList palabrasHasta(const QString& texto, int ancho)
{
    const QString guardado = texto.left(ancho);
    QStringList palabras = guardado.split(u' ', Qt::SkipEmptyParts);
    if (guardado.size() < texto.size() && texto.at(guardado.size()) != u' ')
        palabras.removeLast();
    return palabras;
}

} // namespace

// Every amount field of every form holds 999.999.999.999,99 whole, and a customer's or
// supplier's name and address of 40, 100 and 255 characters print whole: no word leaves its page,
// covers another or fills with '#'.
TEST_F(RpVoucherPrint, amounts_up_to_a_trillion_print_whole_on_every_form)
{
    const BaseDemo base(m_db);
    const QString importe = u"999999999999.99"_s;
    // One line of quantity 1, exempt: its price and total are the voucher's TOTAL.
    const std::vector<Linea> linea { { {}, {}, {}, importe } };
    const auto voucher = [&](const char* tc, const char* id, const char* desde) {
        return cabecera(QLatin1String(tc), QLatin1String(id), QLatin1String(desde), importe);
    };
    for (const QString& sql :
        { voucher("FC", "000200008001B", "000200002002B"), lineasDe("FC", "000200008001B", linea),
            voucher("FC", "000200008002A", "000200002001A"), lineasDe("FC", "000200008002A", linea),
            voucher("FC", "000200008003B", "000200002002B"),
            voucher("FC", "000200008004B", "000200002002B"),
            conceptoDe("FC", "000200008004B", "Flete internacional", importe, importe),
            voucher("NP", "000200008005X", "000200003001X"),
            lineasDe("NP", "000200008005X", linea) })
        base.ejecuta(sql);
    for (const char* sql : {
             "INSERT INTO V_MV_CPTETAREAS "
             "(TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDTAREA,Descripcion,Horas,ValorHora,Total,valorHora_"
             "S_Iva) VALUES ('FC', '000200008003B', 0, '   1', 'Montaje', 60, %1, %1, %1)",
             "INSERT INTO C_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO,FECHA,CUENTA,IMPORTE) SELECT "
             "'FCC', '000100008006A', 0, FECHA, CUENTA, %1 FROM C_MV_CPTE WHERE IDCOMPROBANTE = "
             "'000100005500A'",
             "INSERT INTO C_MV_CPTEINSUMOS "
             "(TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,DESCRIPCION,IdUnidad,CANTIDAD,IMPORTE,"
             "Total,alicIva) VALUES ('FCC', '000100008006A', 0, '000001', 'Planta llave en mano', "
             "'UN', 1, %1, %1, 0)",
             // The collection settles one invoice, in cash.
             "UPDATE V_MV_CPTE SET IMPORTE = %1 WHERE IDCOMPROBANTE = '000200001201A'",
             "UPDATE MV_APLICACION SET IMPORTE = %1 WHERE IDCOMPROBANTE = '000200000800X'",
             "UPDATE VE_SALDOAPLICACION SET SALDO = %1 WHERE NUMERO_ORIGEN IN ('00001201', "
             "'00007001')",
             "DELETE FROM MV_ASIENTOS WHERE TC = 'CB' AND NUMERO = '00000800' AND CUENTA = "
             "'1110301'",
             "UPDATE MV_ASIENTOS SET Importe = %1 WHERE TC = 'CB' AND NUMERO = '00000800'",
             // The payment order pays one purchase invoice by cheque, and its header carries
             // every withholding.
             "DELETE FROM MV_APLICACION WHERE IDCOMPROBANTE = '000200000910X' AND NUMERO_ORIGEN = "
             "'00007002'",
             "UPDATE MV_APLICACION SET IMPORTE = %1 WHERE IDCOMPROBANTE = '000200000910X'",
             "UPDATE MV_ASIENTOS SET CABIMPORTE = %1 WHERE TC = 'FCC' AND NUMERO = '00007001'",
             "UPDATE MV_ASIENTOS SET Importe = CASE WHEN CUENTA IN ('2110001', '1110301') THEN %1 "
             "ELSE 0 END, LIVA_Ret_IBtos = %1, LIVA_Ret_Ganancias = %1, LIVA_Ret_Perc = %1 WHERE "
             "TC = 'OPG' AND NUMERO = '00000910'",
             "UPDATE V_MV_CPTE SET RetGan_Importe = %1, RetIVA_importe = %1, RETIBR_Importe = %1, "
             "retsuss_importe = %1 WHERE IDCOMPROBANTE = '000200000910X'",
             "UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'ImpresionPagosConSubReporte'",
             "UPDATE MV_ASIENTOS SET Importe = %1 WHERE TC = 'AS' AND [NUMERO ASIENTO] = 5001",
         })
        base.ejecuta(QString::fromUtf8(sql).replace(u"%1"_s, importe));

    const QStringList asiento
        = orden("asiento --tc AS --id 000200000001X --mes 11 --numero 5001 --periodo 2026");
    const QString cifra = u"999.999.999.999,99"_s;
    const QString centavos = u"99/100"_s;
    // Invoices, credit and debit notes share their form; an entry names no customer.
    enum Nombre
    {
        SinNombre,
        SoloNombre,
        ConDomicilio
    };
    const struct
    {
        const char* forma;
        QStringList comando;
        std::map<QString, int> palabras; // how often each word stands on the page
        Nombre nombre;
    } filas[] = {
        // Price, line total and TOTAL.
        { "factura B", print("FC", "000200008001B"), { { cifra, 3 }, { centavos, 1 } },
            ConDomicilio },
        // Price, line total, its exempt net and TOTAL.
        { "factura A", print("FC", "000200008002A"), { { cifra, 4 }, { centavos, 1 } },
            ConDomicilio },
        { "tarea", print("FC", "000200008003B"), { { cifra, 3 }, { centavos, 1 } }, ConDomicilio },
        { "otro concepto", print("FC", "000200008004B"), { { cifra, 2 }, { centavos, 1 } },
            ConDomicilio },
        { "remito", print("RM", "000200000300R"), {}, ConDomicilio },
        // The line's price and amount, and the TOTAL.
        { "nota de pedido", print("NP", "000200008005X"), { { cifra, 3 } }, SoloNombre },
        { "compra", print("FCC", "000100008006A"), { { cifra, 3 } }, ConDomicilio },
        // The invoice's total, applied and balance; the cash; the footer's four totals.
        { "recibo", recibo("CB", "000200000800X"), { { cifra, 8 }, { centavos, 1 } }, SoloNombre },
        // The invoice's total, paid and balance; the cheque; the footer's four totals, the SUSS
        // of the header and the advance and difference it leaves; the header's four
        // withholdings.
        { "orden de pago", recibo("OPG", "000200000910X"), { { cifra, 15 }, { centavos, 1 } },
            SoloNombre },
        { "certificado IIBB", certificado("RETIBR.rpt"), { { cifra, 1 } }, ConDomicilio },
        { "certificado Ganancias", certificado("RETIGAN.rpt"), { { cifra, 1 } }, ConDomicilio },
        { "certificado IVA", certificado("RETIVA.rpt"), { { cifra, 1 } }, ConDomicilio },
        { "certificado SUSS", certificado("RETSUSS.rpt"), { { cifra, 1 } }, ConDomicilio },
        // Each line's debit or credit and both totals.
        { "asiento", asiento, { { cifra, 4 } }, SinNombre },
        { "asiento 80 mm", asiento + orden("--80mm"), { { cifra, 4 } }, SinNombre },
        { "asiento con centros de costo", asiento + orden("--cc"), { { cifra, 4 } }, SinNombre },
    };
    for (const int largo : { 40, 100, 255 }) {
        const QString nombre = textoDePalabras(u"Razón"_s, largo);
        const QString domicilio = textoDePalabras(u"Calle"_s, largo);
        const QString localidad = textoDePalabras(u"Pueblo"_s, largo);
        for (const char* tabla : { "VT_CLIENTES", "VT_PROVEEDORES" })
            base.ejecuta(
                u"UPDATE %1 SET RAZON_SOCIAL = '%2', Domicilio = '%3', "
                "Localidad = '%4'"_s.arg(QLatin1String(tabla), nombre, domicilio, localidad));
        base.ejecuta(u"UPDATE V_MV_CPTE SET nombre = '%1'"_s.arg(nombre));
        // The columns' widths: name and address 100 characters, locality 50.
        const QStringList direccion = palabrasHasta(domicilio, 100) + palabrasHasta(localidad, 50);
        for (const auto& f : filas) {
            SCOPED_TRACE(
                u"%1, %2 caracteres"_s.arg(QLatin1String(f.forma)).arg(largo).toStdString());
            const QStringList pdfs
                = imprime(f.comando, m_dir.filePath(u"billon-%1-%2"_s.arg(largo).arg(f.forma)));
            ASSERT_FALSE(pdfs.isEmpty());
            std::set<QString> enLaPagina;
            for (const PdfTools::Word& w : PdfTools::words(pdfs[0]).words)
                enLaPagina.insert(w.text);
            const QStringList esperadas
                = (f.nombre == SinNombre ? QStringList() : palabrasHasta(nombre, 100))
                + (f.nombre == ConDomicilio ? direccion : QStringList());
            for (const QString& palabra : esperadas)
                EXPECT_TRUE(enLaPagina.count(palabra)) << palabra.toStdString() << "\n"
                                                       << PdfTools::text(pdfs[0]).toStdString();
            for (const QString& pdf : pdfs)
                sinCortesNiEncimados(pdf, f.palabras);
        }
    }
}

// Every program-folder form prints every kind of row the buffer writes for its voucher types,
// whole however long or fine it is (a quantity of six decimals printed with them, not as
// "2,5e-05"); each page tells its number and the count, and the lines add up to the TOTAL.
TEST_F(RpVoucherPrint, every_form_prints_every_kind_of_row_its_vouchers_get)
{
    const QString acarreo = textoDePalabras(u"Acarreo"_s, 399);
    const QStringList textos = { u"Colocación de aberturas"_s, u"Sellado perimetral con silicona"_s,
        u"Limpieza de obra"_s, u"Entrar por el portón lateral"_s, u"Retira el cliente"_s, acarreo };
    // Two tasks of 6:30 h at 14.500,00 and 1:15 h at 9.000,00, the first with a rich-text
    // description; the header and footer notes; an other concept of 5.000,00 on trip V-0031; a
    // lot with its dispatch and another line's batch with its quantity.
    const auto deCadaClase = [&](const char* tc, const char* id) {
        const QString cpte
            = u"TC = '%1' AND IDCOMPROBANTE = '%2'"_s.arg(QLatin1String(tc), QLatin1String(id));
        return QStringList { u"INSERT INTO V_MV_CPTETAREAS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDTAREA,"
                             "Descripcion,Horas,ValorHora,Total,valorHora_S_Iva,"
                             "descripcionadicional) VALUES ('%1', '%2', 0, '   7', '%3', 390, "
                             "14500, 94250, 14500, '{\\rtf1\\ansi %4\\par}'), ('%1', '%2', 0, "
                             "'   8', '%5', 75, 9000, 11250, 9000, NULL)"_s.arg(QLatin1String(tc),
                                 QLatin1String(id), textos[0], textos[1], textos[2]),
            u"INSERT INTO V_MV_CPTE_Observ (TC,IDCOMPROBANTE,IDCOMPLEMENTO,Tipo_Obs,"
            "Observacion,Importe,Importe_S_IVA,NroViaje,fechavj) VALUES ('%1', "
            "'%2', 0, 'EN', '%3', NULL, NULL, NULL, NULL), ('%1', '%2', 0, 'PP', "
            "'%4', NULL, NULL, NULL, NULL), ('%1', '%2', 0, 'OC', '%5', 5000, "
            "5000, 'V-0031', '2024-03-14 00:00:00')"_s.arg(
                QLatin1String(tc), QLatin1String(id), textos[3], textos[4], acarreo),
            u"UPDATE V_MV_CPTEINSUMOS SET Nro_Lote = 'L2611', Nro_Serie = '' WHERE "
            "ID = (SELECT MIN(ID) FROM V_MV_CPTEINSUMOS WHERE %1)"_s.arg(cpte),
            u"UPDATE V_MV_CPTEINSUMOS SET Nro_Lote = 'L2612', Nro_Serie = '3' WHERE "
            "ID = (SELECT MAX(ID) FROM V_MV_CPTEINSUMOS WHERE %1)"_s.arg(cpte),
            u"UPDATE V_MV_CPTE SET IMPORTE = IMPORTE + 110500 WHERE %1"_s.arg(cpte) };
    };
    const QString nota = textoDePalabras(u"Flete"_s, 1200);
    const QString tarea = textoDePalabras(u"Tablero"_s, 1500);
    const QString entrega = textoDePalabras(u"Portón"_s, 1000);
    const QString retiro = textoDePalabras(u"Retira"_s, 300);
    const QStringList notasLargas
        = palabrasHasta(entrega, entrega.size()) + palabrasHasta(retiro, retiro.size());
    // The voucher's header note ('EN') and footer note ('PP').
    const auto notas = [&](const char* tc, const char* id) {
        return u"INSERT INTO V_MV_CPTE_Observ (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
               "Tipo_Obs,Observacion) VALUES ('%1', '%2', 0, 'EN', '%3'), ('%1', "
               "'%2', 0, 'PP', '%4')"_s.arg(QLatin1String(tc), QLatin1String(id), entrega, retiro);
    };
    // A letter A invoice copied from the demo's with one line of `cantidad` units at `precio`
    // (21 %), and its TOTAL.
    const auto factura = [](const char* id, const char* cantidad, const char* precio,
                             const char* neto, const char* total) {
        return QStringList { cabecera(
                                 "FC", QLatin1String(id), "000200002001A", QLatin1String(total)),
            lineasDe("FC", QLatin1String(id),
                { { {}, "Azafrán en hebras", cantidad, precio, neto, {}, "21", {}, {}, "KG" } }) };
    };
    QStringList pedido { notas("NP", "000200003001X") };
    for (int k = 1; k <= 120; ++k)
        pedido << u"INSERT INTO V_MV_CPTEINSUMOS "
                  u"(TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,DESCRIPCION,"
                  "IdUnidad,CANTIDAD,IMPORTE,Total) VALUES ('NP', '000200003001X', 0, '000004', "
                  "'Cinta aisladora', 'UN', 1, 450, 450)"_s;
    // A delivery note's line drawn from six batches, one of none (left out), past the 50
    // characters of a lot key; and a hundred lines more.
    QStringList remito { notas("RM", "000200000300R"),
        u"UPDATE V_MV_CPTEINSUMOS SET Nro_Lote = 'LT-2611A|D26-0101|D26-0102|"
        "PRT-2026-1101|PRT-2026-1102|PRT-2026-1103', Nro_Serie = '2|0|5|1|3|4', "
        "CANTIDAD = 15 WHERE ID = (SELECT MIN(ID) FROM V_MV_CPTEINSUMOS WHERE TC "
        "= 'RM' AND IDCOMPROBANTE = '000200000300R')"_s };
    for (int i = 0; i < 100; ++i)
        remito
            << u"INSERT INTO V_MV_CPTEINSUMOS "
               u"(TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,DESCRIPCION,"
               "IdUnidad,CANTIDAD) VALUES ('RM', '000200000300R', 0, '000004', 'Cinta aisladora', "
               "'UN', 1)"_s;
    // What adds up to what on the page: a sales voucher, an order note, nothing.
    enum class Suma
    {
        Factura,
        Pedido,
        Nada
    };
    const struct
    {
        const char* forma;
        QStringList cambios;
        const char* tc; // printed as
        const char* id;
        Suma suma;
        QStringList palabras = {}; // on the page, each of them
        int paginas = 1; // at least, each numbered; 0: not numbered
        bool deCadaClase = false; // changed by deCadaClase(), stored as `guardado`
        const char* guardado = nullptr;
        const char* frase = nullptr; // in the text
        const char* nunca = nullptr; // not in the text
        bool comoElBuffer = false; // its item lines as the buffer holds them
    } filas[] = {
        { "FC", deCadaClase("FC", "000200002002B"), "FC", "000200002002B", Suma::Factura, {}, 1,
            true },
        { "NP", deCadaClase("NP", "000200003001X"), "NP", "000200003001X", Suma::Pedido, {}, 1,
            true },
        { "RM", deCadaClase("RM", "000200000300R"), "RM", "000200000300R", Suma::Nada, {}, 1,
            true },
        { "COMANDA", deCadaClase("PE", "000300000101X"), "PEBR", "000300000101X", Suma::Nada, {}, 0,
            true, "PE" },
        { "nota de otro concepto",
            factura("000200008201A", "1", "1000", "1000", "2420")
                << conceptoDe("FC", "000200008201A", nota, "1210", "1000"),
            "FC", "000200008201A", Suma::Factura, palabrasHasta(nota, nota.size()) },
        { "descripción de tarea",
            { u"INSERT INTO V_MV_CPTETAREAS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDTAREA,"
              "Descripcion,Horas,ValorHora,Total,valorHora_S_Iva,"
              "descripcionadicional) VALUES ('OT', '000200002007X', 0, '   5', "
              "'Montaje de tablero', 60, 12100, 12100, 10000, "
              "'{\\rtf1\\ansi\\deff0 %1\\par}')"_s.arg(tarea),
                u"UPDATE V_MV_CPTE SET IMPORTE = IMPORTE + 12100 WHERE TC = 'OT' "
                "AND IDCOMPROBANTE = '000200002007X'"_s },
            "OT", "000200002007X", Suma::Factura, palabrasHasta(tarea, tarea.size()) },
        // 0,000025 KG at 4.000.000,00: 100,00.
        { "cantidad de seis decimales",
            factura("000200008202A", "0.000025", "4000000", "100", "121"), "FC", "000200008202A",
            Suma::Factura, { u"0,000025"_s } },
        { "nota de pedido de varias páginas", pedido, "NP", "000200003001X", Suma::Nada,
            notasLargas, 3, false, nullptr, nullptr, nullptr, true },
        { "remito con notas y lotes", remito, "RM", "000200000300R", Suma::Nada, notasLargas, 2,
            false, nullptr,
            "LT-2611A: 2, D26-0102: 5, PRT-2026-1101: 1, PRT-2026-1102: 3, PRT-2026-1103: 4",
            "D26-0101" },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.forma);
        const QString carpeta = m_dir.filePath(QLatin1String(f.forma));
        const BaseDemo base(copiaDeLaBase(carpeta));
        for (const QString& sql : f.cambios)
            base.ejecuta(sql);
        const QString tc = QLatin1String(f.guardado ? f.guardado : f.tc);
        const QString id = QLatin1String(f.id);
        const Corrida c = rpVoucher({ "print", "--db", carpeta + u"/DEMO.db"_s, "--tc",
            QLatin1String(f.tc), "--id", id, "--una-copia", "--pdf", carpeta + u"/pdf"_s });
        ASSERT_EQ(c.salida, 0) << c.errores.toStdString();
        const QStringList pdfs = pdfsEn(carpeta + u"/pdf"_s);
        ASSERT_EQ(pdfs.size(), 1);

        const QString texto = PdfTools::text(pdfs[0]);
        const QString seguido = texto.simplified();
        const QStringList lineas = texto.split(u'\n');
        sinCortesNiEncimados(pdfs[0], {});
        std::set<QString> enLaPagina;
        for (const PdfTools::Word& w : PdfTools::words(pdfs[0]).words)
            enLaPagina.insert(w.text);
        QStringList palabras = f.palabras;
        if (f.deCadaClase) {
            // What the buffer wrote from the voucher's lots: the dispatch notes, the lots of the
            // whole voucher, a delivery note's batches.
            QStringList cierres;
            int despachos = 0;
            for (const QStringList& fila :
                base.filas(u"SELECT CASE WHEN TIPO = 'LC' THEN COLUMNA8 ELSE "
                           "SECCION END, TIPO FROM AUX_MV_CPTE WHERE "
                           "IDCOMPROBANTE = '%1' AND TIPO IN ('XX', 'ZZ', 'LC')"_s.arg(id))) {
                palabras << fila[0].split(u' ', Qt::SkipEmptyParts);
                despachos += fila[1] == u"XX";
                if (fila[1] == u"ZZ")
                    cierres << fila[0].simplified();
            }
            EXPECT_GE(despachos, 1);
            for (const QString& escrito : textos)
                palabras << escrito.split(u' ', Qt::SkipEmptyParts);
            for (const char* horas : { "06:30 h", "01:15 h" })
                EXPECT_TRUE(seguido.contains(QLatin1String(horas))) << horas;
            // The trip, its number and date, after the last word of the note, once; the header
            // and footer notes once each; the closing row of the voucher's lots whole.
            const QString viaje = u"- Viaje V-0031 14/03/2024"_s;
            EXPECT_EQ(seguido.count(viaje), 1) << texto.toStdString();
            EXPECT_EQ(seguido.count(u"V-0031"_s), 1) << texto.toStdString();
            EXPECT_GT(seguido.indexOf(viaje), seguido.indexOf(acarreo.section(u' ', -1)));
            for (const QString& unaVez : { textos[3], textos[4] })
                EXPECT_EQ(seguido.count(unaVez), 1) << unaVez.toStdString();
            EXPECT_FALSE(cierres.isEmpty());
            for (const QString& cierre : cierres)
                EXPECT_TRUE(std::any_of(lineas.cbegin(), lineas.cend(),
                    [&](const QString& l) { return l.simplified() == cierre; }))
                    << cierre.toStdString() << "\n"
                    << texto.toStdString();
        }
        for (const QString& palabra : palabras)
            EXPECT_TRUE(enLaPagina.count(palabra)) << palabra.toStdString() << "\n"
                                                   << texto.toStdString();
        const int paginas = PdfTools::pageCount(pdfs[0]);
        EXPECT_GE(paginas, f.paginas);
        for (int k = 1; f.paginas > 0 && k <= paginas; ++k)
            EXPECT_TRUE(seguido.contains(u"Página %1 de %2"_s.arg(k).arg(paginas)))
                << k << "\n"
                << texto.toStdString();
        EXPECT_TRUE(!f.frase || seguido.contains(QLatin1String(f.frase))) << texto.toStdString();
        EXPECT_TRUE(!f.nunca || !texto.contains(QLatin1String(f.nunca))) << texto.toStdString();
        if (f.comoElBuffer) {
            const auto agrupado = [](const QString& buffer) {
                QString entero = buffer.section(u',', 0, 0);
                for (qsizetype k = entero.size() - 3; k > 0; k -= 3)
                    entero.insert(k, u'.');
                return entero + u',' + buffer.section(u',', 1);
            };
            QStringList esperadas;
            for (const QStringList& l :
                base.filas(u"SELECT COLUMNA4, COLUMNA3, COLUMNA5, COLUMNA6 FROM AUX_MV_CPTE "
                           "WHERE TC = '%1' AND IDCOMPROBANTE = '%2' AND TIPO = 'IN' "
                           "ORDER BY ID"_s.arg(tc, id)))
                esperadas << QStringList { l[0], l[1], agrupado(l[2]), agrupado(l[3]) }.join(u'|');
            // Quantity, unit, description, price, amount.
            static const QRegularExpression linea(
                u"^\\s*(\\d[\\d.,]*)\\s+(\\S+)\\s+\\S.*\\S\\s+(-?[\\d.]+,\\d+)\\s+"
                "(-?[\\d.]+,\\d+)\\s*$"_s);
            QStringList impresas;
            for (const QString& l : lineas) {
                if (const QRegularExpressionMatch m = linea.match(l); m.hasMatch())
                    impresas << m.capturedTexts().mid(1).join(u'|');
            }
            EXPECT_GT(esperadas.size(), 100);
            EXPECT_EQ(impresas, esperadas) << texto.toStdString();
        }
        if (f.suma == Suma::Factura) {
            compruebaSumas(leeImpreso(texto), cargosDe(base, tc, id),
                id.endsWith(u'A') || id.endsWith(u'M'), texto);
        } else if (f.suma == Suma::Pedido) {
            static const QRegularExpression linea(
                u"^\\s*(TOTAL)?(?:.*\\S)?\\s+(-?\\d{1,3}(?:\\.\\d{3})*,\\d\\d)\\s*$"_s);
            qint64 importes = 0;
            std::optional<qint64> total;
            for (const QString& l : lineas) {
                const QRegularExpressionMatch m = linea.match(l);
                if (!m.hasMatch())
                    continue;
                if (m.capturedLength(1) > 0)
                    total = centavos(m.captured(2));
                else
                    importes += *centavos(m.captured(2));
            }
            ASSERT_TRUE(total.has_value()) << texto.toStdString();
            EXPECT_EQ(*total, 47000000) << texto.toStdString();
            EXPECT_EQ(importes, *total) << texto.toStdString();
        }
    }
}

} // namespace

namespace {

// The PDFs of a capture folder, each by its name, as text.
std::map<QString, QString> textosDeCarpeta(const QString& carpeta)
{
    std::map<QString, QString> textos;
    for (const QString& pdf : QDir(carpeta).entryList({ u"*.pdf"_s }, QDir::Files))
        textos[pdf] = PdfTools::text(carpeta + u'/' + pdf);
    return textos;
}

// The arguments that print one copy of each invoice of `rango` (the first and the last) of the
// database `base` into `carpeta`, as workstation CAJA1 of user ANA.
QStringList imprimeComoCaja1(const QString& base, const QStringList& rango, const QString& carpeta)
{
    return { "print", "--db", base, "--tc", "FC", "--id", rango.at(0), "--hasta", rango.at(1),
        "--una-copia", "--equipo", "CAJA1", "--usuario", "ANA", "--pdf", carpeta };
}

} // namespace

// A voucher whose rows could not all be written is named as not printed and leaves no file, and
// the run goes on: the next voucher prints as a lone run prints it.
TEST_F(RpVoucherPrint, a_voucher_that_failed_is_named_and_leaves_no_file)
{
    const QStringList ids = BaseDemo(m_db).columna(
        "SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'FC' ORDER BY IDCOMPROBANTE LIMIT 3");
    ASSERT_EQ(ids.size(), 3);
    const auto tres = [&](const QString& carpeta) {
        return rpVoucher({ "print", "--db", m_db, "--tc", "FC", "--id", ids[0], "--hasta", ids[2],
            "--una-copia", "--pdf", carpeta });
    };
    const QString sola = m_dir.filePath(u"sola"_s);
    ASSERT_EQ(tres(sola).salida, 0);
    BaseDemo(m_db).ejecuta(
        u"CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.IDCOMPROBANTE "
        "= '%1' AND NEW.TIPO = 'IN' BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END"_s.arg(
            ids[1]));
    const QString carpeta = m_dir.filePath(u"incompleto"_s);

    const Corrida c = tres(carpeta);

    EXPECT_EQ(c.salida, 1);
    EXPECT_TRUE(c.errores.contains(u"No se imprimió el comprobante FC "_s + ids[1] + u": "_s))
        << c.errores.toStdString();
    const QStringList hechos = pdfsEn(carpeta);
    const QStringList solos = pdfsEn(sola);
    ASSERT_EQ(hechos.size(), 2);
    ASSERT_EQ(solos.size(), 3);
    EXPECT_EQ(textoPdf(hechos[1]), textoPdf(solos[2]));
}

// The invoice a customer gets, with its logo and a QR of the voucher's own data. A logo larger
// than any logo is left out: the voucher prints without it and one line says why.
TEST_F(RpVoucherPrint, prints_an_invoice_as_the_customer_gets_it)
{
    const QString imagenes = m_dir.filePath(u"imagenes"_s);
    ASSERT_TRUE(QDir().mkpath(imagenes));
    BaseDemo(m_db).ejecuta(
        u"UPDATE TA_CONFIGURACION SET VALOR = '%1/' WHERE CLAVE = 'RutaImagenes'"_s.arg(imagenes));
    const QString logo = imagenes + u"/logo.jpg"_s;
    // The pictures of a PDF's pages, as pdfimages lists them under its two heading lines.
    const auto imagenesDe = [](const QString& pdf) {
        QProcess lista;
        lista.start(u"pdfimages"_s, { u"-list"_s, pdf });
        lista.waitForFinished(60000);
        return lista.readAllStandardOutput().count('\n') - 2;
    };
    qsizetype conLogo = -1;
    // A photo-sized logo, well under the limit, then one past it.
    for (const qint64 largo : { 100 * 1024, 4 * 1024 * 1024 + 1 }) {
        SCOPED_TRACE(largo);
        QFile::remove(logo);
        ASSERT_TRUE(QFile::copy(QStringLiteral(RP_SOURCE_DIR "/share/logo.jpg"), logo));
        QFile archivo(logo);
        ASSERT_TRUE(archivo.open(QIODevice::ReadWrite) && archivo.resize(largo));
        const QString carpeta = m_dir.filePath(u"logo-%1"_s.arg(largo));

        const Corrida c = corre(orden("print --tc FC --id 000200001201A --destino impresora")
            + QStringList { "--pdf", carpeta });

        EXPECT_EQ(c.salida, 0) << c.errores.toStdString();
        const QStringList pdfs = pdfsEn(carpeta);
        ASSERT_EQ(pdfs.size(), 1) << c.errores.toStdString();
        const qsizetype dibujadas = imagenesDe(pdfs[0]);
        if (largo > 4 * 1024 * 1024) {
            EXPECT_EQ(c.errores.count(u"No se usa el logo"_s), 1) << c.errores.toStdString();
            EXPECT_TRUE(
                c.errores.contains(u"Aviso: No se usa el logo %1: pesa más de 4 MiB\n"_s.arg(logo)))
                << c.errores.toStdString();
            EXPECT_EQ(dibujadas, conLogo - 1);
            continue;
        }
        EXPECT_FALSE(c.errores.contains(u"logo"_s)) << c.errores.toStdString();
        conLogo = dibujadas;
        const QString texto = textoPdf(pdfs[0]);
        for (const char* esperado : { "Ferretería y Almacén El Progreso S.R.L.", "FACTURA",
                 "Nº 0002-00001201", "Constructora Los Álamos S.R.L.", "Responsable Inscripto",
                 "Su pago: Caja", "Son ", "CAE Nº:", "Vencimiento CAE:", "TOTAL", "ORIGINAL" })
            EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                     << texto.toStdString();
        const QString qr = qrDePagina(pdfs[0], m_dir.path());
        for (const char* esperado : { "\"ptoVta\":2,", "\"nroCmp\":1201,", "\"codAut\":7",
                 "\"moneda\":\"PES\"", "\"tipoCodAut\":\"E\"" })
            EXPECT_TRUE(qr.contains(QLatin1String(esperado))) << esperado << "\n"
                                                              << qr.toStdString();
    }
}

namespace {

// The environment of a run as another account, with `casa` as its home, temporary, runtime and
// data folders.
QProcessEnvironment entornoEn(const QString& casa)
{
    QProcessEnvironment entorno = testsupport::toolEnvironment();
    entorno.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (const char* variable : { "HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_DATA_HOME" })
        entorno.insert(QString::fromLatin1(variable), casa);
    return entorno;
}

} // namespace

namespace {

// Whether some process holds the flock on `archivo`.
bool bloqueado(const QString& archivo)
{
    const int descriptor = ::open(QFile::encodeName(archivo).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool libre = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return !libre;
}

} // namespace

// Another account's run left in a preview holds the workstation's next run only up to the
// time-out, which then stops naming it and touches nothing; killed with kill -9, it leaves
// nothing that blocks.
TEST_F(RpVoucherPrint, another_account_s_run_holds_the_workstation_up_to_the_time_out_only)
{
    if (::geteuid() != 0) {
        ASSERT_NE(qEnvironmentVariable("CI"), u"true"_s) << "the other account's run needs root";
        GTEST_SKIP() << "the other account's run needs root (setpriv)";
    }
    // A folder every account may write, as /tmp, with a database every account may write.
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
    const QString base = compartida.filePath(u"DEMO.db"_s);
    ASSERT_TRUE(QFile::copy(m_db, base));
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0666), 0);
    const QStringList puesto { "--equipo", "CAJA1", "--usuario", "ANA" };
    const auto comprobantes = [&] {
        return BaseDemo(base).filas(u"SELECT DISTINCT IDCOMPROBANTE FROM AUX_MV_CPTE ORDER BY 1"_s);
    };

    QProcess titular;
    titular.setProcessEnvironment(entornoEn(compartida.path()));
    testsupport::startAsAccount(titular, 65534, QStringLiteral(RP_VOUCHER_EXE),
        QStringList {
            "print", "--db", base, "--tc", "FC", "--id", "000200001201A", "--destino", "pantalla" }
            + puesto);
    ASSERT_TRUE(titular.waitForStarted());
    QString turno;
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 60000 && titular.state() == QProcess::Running) {
        const QStringList hechos = QDir(compartida.path()).entryList({ u"DEMO.db-turno-*"_s });
        if (hechos.size() == 1 && bloqueado(compartida.filePath(hechos[0]))
            && !comprobantes().empty()) {
            turno = compartida.filePath(hechos[0]);
            break;
        }
        QThread::msleep(100);
    }
    ASSERT_FALSE(turno.isEmpty()) << titular.readAllStandardError().toStdString();
    const auto antes = comprobantes();

    reloj.restart();
    const Corrida esperada = rpVoucher(
        QStringList { "buffer", "--db", base, "--tc", "FC", "--id", "000200002001A" } + puesto);
    const qint64 espera = reloj.elapsed();

    EXPECT_EQ(esperada.salida, 1);
    EXPECT_GE(espera, 30000);
    EXPECT_LT(espera, 60000);
    EXPECT_EQ(esperada.errores.count(u"se espera a que termine"_s), 1)
        << esperada.errores.toStdString();
    for (const QString& parte : { u"(proceso %1 rp_voucher del usuario nobody, "
                                  "iniciado el "_s.arg(titular.processId()),
             u"se esperó 30 s y no se hizo nada"_s })
        EXPECT_TRUE(esperada.errores.contains(parte)) << esperada.errores.toStdString();
    EXPECT_EQ(comprobantes(), antes);

    titular.kill();
    ASSERT_TRUE(titular.waitForFinished(30000));
    EXPECT_EQ(QFileInfo(turno).ownerId(), 65534u);

    const Corrida libre = rpVoucher(
        QStringList { "buffer", "--db", base, "--tc", "FC", "--id", "000200002001A" } + puesto);

    EXPECT_EQ(libre.salida, 0) << libre.errores.toStdString();
    EXPECT_FALSE(libre.errores.contains(u"se espera"_s)) << libre.errores.toStdString();
    EXPECT_NE(comprobantes(), antes);
}

// Two runs of the same workstation and user (uid 1234), started together, print what a lone run
// prints, also when another account (uid 1235) makes, renames or locks up the turn file. Another
// account's impresiones.txt, open to all in a folder every account writes, takes no line of a
// run's print: the print ends as it would, and one line says the list lacks it.
TEST_F(RpVoucherPrint, another_account_in_a_shared_folder_cannot_part_two_runs_of_a_workstation)
{
    if (::geteuid() != 0) {
        ASSERT_NE(qEnvironmentVariable("CI"), u"true"_s) << "the accounts' runs need root";
        GTEST_SKIP() << "the runs as uids 1234 and 1235 need root (setpriv)";
    }
    const QStringList facturas = BaseDemo(m_db).columna(
        "SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'FC' ORDER BY IDCOMPROBANTE LIMIT 10");
    const QStringList rango { facturas.value(0), facturas.value(9) };
    const QString sola = m_dir.filePath(u"sola"_s);
    ASSERT_EQ(rpVoucher(imprimeComoCaja1(m_db, rango, sola)).salida, 0);
    const std::map<QString, QString> esperado = textosDeCarpeta(sola);
    ASSERT_EQ(esperado.size(), 10u);

    // A root's folder every account may make files in, as /tmp, and a database of 1234's alone.
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
    const QString base = compartida.filePath(u"DEMO.db"_s);
    ASSERT_TRUE(QFile::copy(m_db, base));
    ASSERT_EQ(::chown(QFile::encodeName(base).constData(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0644), 0);
    const QString casa = compartida.filePath(u"casa"_s);
    ASSERT_TRUE(QDir().mkpath(casa));
    ASSERT_EQ(::chown(QFile::encodeName(casa).constData(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(casa).constData(), 0700), 0);
    // Each run has folders of its own: the turn is the database's, not the environment's.
    const auto comoCuenta
        = [&](QProcess& proceso, uid_t cuenta, const QStringList& orden, const QString& propia) {
              proceso.setProcessEnvironment(entornoEn(propia));
              testsupport::startAsAccount(proceso, cuenta, orden.first(), orden.mid(1));
          };
    for (const char* propia : { "/e0", "/e1" }) {
        ASSERT_TRUE(QDir().mkpath(casa + QLatin1String(propia)));
        ASSERT_EQ(
            ::chown(QFile::encodeName(casa + QLatin1String(propia)).constData(), 1234, 1234), 0);
    }
    const QString capturas = compartida.filePath(u"capturas"_s);
    const QString lista = capturas + u"/impresiones.txt"_s;
    ASSERT_TRUE(QDir().mkpath(capturas));
    ASSERT_EQ(::chmod(QFile::encodeName(capturas).constData(), 0777), 0);
    ASSERT_TRUE(testsupport::runAsAnotherAccount("touch \"$1\" && chmod 666 \"$1\"", { lista }));
    const QString turno = TurnoPuesto::archivoTurno(base, u"CAJA1|ANA"_s);
    const auto otraCuenta = [&](const char* orden) {
        QProcess sh;
        comoCuenta(sh, 1235, { "/bin/sh", "-c", QString::fromLatin1(orden), "sh", turno }, casa);
        return sh.waitForFinished(30000) && sh.exitCode() == 0;
    };
    const struct
    {
        const char* caso;
        const char* orden; // nullptr: the account does nothing
    } ataques[] = {
        { "none", nullptr },
        { "renamed and made anew", "mv \"$1\" \"$1.viejo\" && touch \"$1\"" },
        { "made unreadable", "chmod 000 \"$1\"" },
    };
    for (const auto& ataque : ataques) {
        SCOPED_TRACE(ataque.caso);
        ASSERT_EQ(QProcess::execute("rm", { "-f", turno, turno + u".viejo"_s }), 0);
        ASSERT_TRUE(!ataque.orden || otraCuenta("touch \"$1\""));
        // The database held by the test keeps the first run at work, with the turn, until the
        // second one has come to wait or has gone by.
        const QString conexion = QUuid::createUuid().toString();
        QSqlDatabase retiene = QSqlDatabase::addDatabase(u"QSQLITE"_s, conexion);
        retiene.setDatabaseName(base);
        ASSERT_TRUE(retiene.open() && QSqlQuery(retiene).exec("BEGIN EXCLUSIVE"));
        QProcess corridas[2];
        const QString carpetas[2]
            = { &ataque == ataques ? capturas : casa + u"/%1a"_s.arg(&ataque - ataques),
                  casa + u"/%1b"_s.arg(&ataque - ataques) };
        comoCuenta(corridas[0], 1234,
            QStringList { QStringLiteral(RP_VOUCHER_EXE) }
                + imprimeComoCaja1(base, rango, carpetas[0]),
            casa + u"/e0"_s);
        QElapsedTimer reloj;
        reloj.start();
        while (!bloqueado(compartida.path()) && !bloqueado(turno) && reloj.elapsed() < 60000
            && corridas[0].state() != QProcess::NotRunning)
            QThread::msleep(50);

        ASSERT_TRUE(!ataque.orden || otraCuenta(ataque.orden));
        comoCuenta(corridas[1], 1234,
            QStringList { QStringLiteral(RP_VOUCHER_EXE) }
                + imprimeComoCaja1(base, rango, carpetas[1]),
            casa + u"/e1"_s);
        corridas[1].setReadChannel(QProcess::StandardError);
        QString errores;
        while (
            !errores.contains(u"se espera a que termine"_s) && corridas[1].waitForReadyRead(20000))
            errores += QString::fromUtf8(corridas[1].readAllStandardError());
        QSqlQuery(retiene).exec("ROLLBACK");
        retiene.close();
        retiene = QSqlDatabase();
        QSqlDatabase::removeDatabase(conexion);

        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(corridas[i].waitForFinished(300000));
            const QString resto = QString::fromUtf8(corridas[i].readAllStandardError());
            EXPECT_EQ(corridas[i].exitCode(), 0) << resto.toStdString();
            if (i == 1)
                errores += resto;
            if (carpetas[i] == capturas) {
                EXPECT_EQ(resto.count(u"impresiones.txt"_s), 1) << resto.toStdString();
                EXPECT_TRUE(resto.contains(u"Aviso: No se pudo anotar la impresión en %1: El "
                                           "archivo es de otro usuario\n"_s.arg(lista)))
                    << resto.toStdString();
                EXPECT_EQ(QFileInfo(lista).size(), 0);
            }
            const std::map<QString, QString> textos = textosDeCarpeta(carpetas[i]);
            ASSERT_EQ(textos.size(), esperado.size()) << resto.toStdString();
            for (const auto& [pdf, texto] : esperado)
                EXPECT_EQ(textos.at(pdf), texto) << "corrida " << i << ", " << pdf.toStdString();
        }
        EXPECT_EQ(errores.count(u"se espera a que termine"_s), 1) << errores.toStdString();
    }
}

namespace {

// A run of rp_voucher that reads a damaged table: the subcommand and its arguments (without the
// database and the folder), and the voucher its messages must name.
struct Lectura
{
    QStringList argumentos;
    QString id;
};

// One damaged copy of the demo database and the runs to make on it.
struct CasoDanado
{
    QString caso;
    // What a failure must name besides the voucher: "TABLE.FIELD", or the table dropped.
    QString nombrado;
    // For a figure or date that is none, what a print that ended well must not show for it:
    // "abc", "nan" or "inf" in place of a quantity, an amount or a date.
    QString delator;
    QList<Lectura> lecturas;
};

} // namespace

// Every column a voucher, receipt or entry print reads, damaged in turn, and each of its tables
// dropped: a run ends well with its file printed, or names its voucher and the field or table.
TEST_F(RpVoucherPrint, every_damaged_field_of_a_voucher_is_named_or_prints_right)
{
    const auto lectura = [](const char* id, const char* argumentos) {
        return Lectura { orden(argumentos) << "--id" << QLatin1String(id), QLatin1String(id) };
    };
    const Lectura fc = lectura("000200001201A", "print --tc FC --una-copia");
    const Lectura fcTareas = lectura("000200001202A", "print --tc FC --una-copia");
    const Lectura fcNotas = lectura("000200001200B", "print --tc FC --una-copia");
    const Lectura ot = lectura("000200002007X", "print --tc OT --una-copia");
    const Lectura fcc = lectura("000100005500A", "print --tc FCC --una-copia");
    const Lectura rm = lectura("000200000300R", "print --tc RM --una-copia");
    const Lectura np = lectura("000200003001X", "print --tc NP --una-copia");
    const Lectura buffer = lectura("000200001201A", "buffer --tc FC");
    const Lectura cb = lectura("000200000800X", "recibo --tc CB");
    const Lectura opg = lectura("000200000910X", "recibo --tc OPG");
    const Lectura asiento
        = lectura("000200000001X", "asiento --tc AS --mes 11 --numero 5001 --periodo 2026");
    const struct
    {
        const char* tabla;
        QList<Lectura> lecturas;
        QStringList claves;
    } tablas[] = {
        { "V_MV_CPTE", { fc, buffer, cb, opg }, { "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO" } },
        // Letter B adds the VAT to a line stored without it; a delivery note and an order note
        // print their lines their own way.
        { "V_MV_CPTEINSUMOS", { fc, fcNotas, rm, np }, {} },
        { "V_MV_CPTETAREAS", { fcTareas, ot }, {} },
        { "V_MV_CPTE_Observ", { fcNotas, fcc }, {} },
        { "V_MV_CPTE_ELECTRONICOS", { fc, rm }, {} },
        { "C_MV_CPTE", { fcc, opg }, { "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO" } },
        { "C_MV_CPTEINSUMOS", { fcc }, {} },
        // An invoice prints the payment its collection applied.
        { "MV_ASIENTOS", { fc, cb, opg, asiento }, {} },
        { "MV_APLICACION", { fc, cb, opg }, {} },
        { "VE_SALDOAPLICACION", { cb, opg }, {} },
    };
    // A text column takes any text alike: one word is enough there (a code read as a number
    // reads a blank as none, as the demo's vouchers without one print); a number or date column
    // gets a blank, NaN and infinity too.
    const QStringList textos { u"'abc'"_s, u"NULL"_s };
    const QStringList cifras = textos + QStringList { u"''"_s, u"'NaN'"_s, u"9e999"_s };

    // The code's expiry is read by the invoice form alone, which names the field as its
    // statement does.
    const QHash<QString, QString> leidoPorElFormulario { { u"V_MV_CPTE_ELECTRONICOS.VtoCAE"_s,
        u"VtoCAE"_s } };

    std::vector<CasoDanado> casos;
    const BaseDemo base(m_db);
    for (const auto& t : tablas) {
        const QString tabla = QLatin1String(t.tabla);
        casos.push_back({ u"DROP TABLE "_s + tabla, tabla, {}, t.lecturas });
        for (const QStringList& columna : base.filas(
                 u"SELECT name, type FROM pragma_table_info('%1') WHERE pk = 0"_s.arg(tabla))) {
            if (t.claves.contains(columna[0], Qt::CaseInsensitive))
                continue;
            const bool texto = columna[1].startsWith("varchar"_L1, Qt::CaseInsensitive)
                || columna[1].compare("TEXT"_L1, Qt::CaseInsensitive) == 0;
            const QString campo = tabla + u'.' + columna[0];
            for (const QString& valor : texto ? textos : cifras) {
                const QString delator = texto || valor == u"NULL" || valor == u"''" ? QString()
                    : valor == u"9e999"                                             ? u"inf"_s
                                        : valor.mid(1, valor.size() - 2).toLower();
                casos.push_back({ u"UPDATE %1 SET \"%2\" = %3"_s.arg(tabla, columna[0], valor),
                    leidoPorElFormulario.value(campo, campo), delator, t.lecturas });
            }
        }
    }

    // Each case on a copy of its own, its runs one after another; false when the damage cannot
    // be stored (NULL in a column that refuses it, a text in a row id).
    const auto corrida = [&](const CasoDanado& c, int numero) {
        const QString carpeta = m_dir.filePath(u"caso%1"_s.arg(numero));
        const QString conexion = QUuid::createUuid().toString();
        bool danado = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, conexion);
            db.setDatabaseName(copiaDeLaBase(carpeta));
            danado = db.open() && registerSqliteText(db) && QSqlQuery(db).exec(c.caso);
        }
        QSqlDatabase::removeDatabase(conexion);
        for (const Lectura& l : danado ? c.lecturas : QList<Lectura>()) {
            const QString titulo = c.caso + u" / "_s + l.argumentos.join(u' ');
            QStringList argumentos
                = QStringList { l.argumentos.first(), "--db", carpeta + u"/DEMO.db"_s }
                + l.argumentos.mid(1);
            if (l.argumentos.first() != u"buffer")
                argumentos << "--pdf" << carpeta + u"/pdf"_s;
            const Corrida r = rpVoucher(argumentos);
            QDir pdf(carpeta + u"/pdf"_s);
            const QStringList impresos = pdf.entryList({ u"*.pdf"_s }, QDir::Files);
            if (r.salida == 0) {
                EXPECT_TRUE(!impresos.isEmpty() || l.argumentos.first() == u"buffer")
                    << titulo.toStdString() << ": terminó bien sin imprimir";
                const QRegularExpression dato(
                    u"\\b%1\\b"_s.arg(c.delator), QRegularExpression::CaseInsensitiveOption);
                for (const QString& impreso : impresos)
                    EXPECT_FALSE(
                        !c.delator.isEmpty() && textoPdf(pdf.filePath(impreso)).contains(dato))
                        << titulo.toStdString() << ": imprimió «" << c.delator.toStdString() << "»";
            }
            pdf.removeRecursively();
            // A damaged key of an entry leaves no entry of that key to print.
            if (r.salida <= 0
                || (r.salida == 2 && l.argumentos.first() == u"asiento"
                    && r.errores.startsWith(u"No se encontró el asiento AS "_s + l.id)))
                continue;
            EXPECT_NE(r.salida, 3) << titulo.toStdString() << ": " << r.errores.toStdString();
            const QStringList lineas = r.errores.split(u'\n');
            EXPECT_TRUE(std::any_of(lineas.begin(), lineas.end(),
                [&](const QString& linea) {
                    return linea.contains(l.id) && linea.contains(c.nombrado, Qt::CaseInsensitive);
                }))
                << titulo.toStdString() << ": " << r.salida << " " << r.errores.toStdString();
        }
        QDir(carpeta).removeRecursively();
    };

    // A few cases at a time, each on a thread of its own.
    std::atomic<std::size_t> siguiente = 0;
    std::vector<std::thread> hilos;
    for (int h = 0; h < 6; ++h)
        hilos.emplace_back([&] {
            for (std::size_t i; (i = siguiente++) < casos.size();)
                corrida(casos[i], int(i));
        });
    for (std::thread& hilo : hilos)
        hilo.join();
}
