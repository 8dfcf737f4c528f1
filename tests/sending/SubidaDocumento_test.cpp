#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sending/SubidaDocumento.h"
#include "support/TestFiles.h"

namespace {

const QDateTime Servidor(QDate(2025, 3, 7), QTime(9, 4, 5));

TEST(SubidaDocumento, upload_name_folder_and_link)
{
    struct Caso
    {
        const char* nombre;
        QString archivo;
        QString base;
        QString extension;
        bool mantener;
        bool contrato;
        bool presupuesto;
        QString subida;
        QString extensionFinal;
        QString ruta;
    };
    const Caso casos[] = {
        // The stamp is zero-padded: 7 March and 9:04:05 never read as another moment.
        { "monthly", "/t/a.pdf", "DOCUMENTO_TMP", "pdf", false, false, false,
            "DOCUMENTO_TMP_20250307090405.pdf", "pdf",
            "/Clientes/C01/202412/DOCUMENTO_TMP_20250307090405.pdf" },
        { "keep name", "/t/a.pdf", "FC0001", "PDF", true, false, false, "FC0001.PDF", "PDF",
            "/Clientes/C01/202412/FC0001.PDF" },
        // A contract wins over a budget.
        { "contract", "/t/a.pdf", "K1", "pdf", true, true, true, "K1.pdf", "pdf",
            "/Clientes/C01/CONTRATOS/K1.pdf" },
        { "budget", "/t/a.pdf", "0001", "PDF", true, false, true, "0001.PDF", "PDF",
            "/Clientes/C01/PRESUPUESTOS/0001.PDF" },
        // A page keeps its own name even without keep-name; its extension comes back too.
        { "html", "/t/Pagina.HTML", "X", "pdf", false, false, false, "Pagina.HTML", "HTML",
            "/Clientes/C01/202412/Pagina.HTML" },
        { "style sheet in the folder name", "/t/x.css/e.pdf", "X", "pdf", false, false, false,
            "e.pdf", "pdf", "/Clientes/C01/202412/e.pdf" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString extension = c.extension;

        const QString subida
            = SubidaDocumento::nombreSubida(c.archivo, c.base, extension, c.mantener, Servidor);
        const SubidaDocumento::Destino d = SubidaDocumento::destino(
            " docs.x:8443 ", " C01 ", subida, c.contrato, c.presupuesto, QDate(2024, 12, 31));

        EXPECT_EQ(subida, c.subida);
        EXPECT_EQ(extension, c.extensionFinal);
        EXPECT_EQ(d.ruta, c.ruta);
        EXPECT_EQ(d.link, QStringLiteral("https://docs.x:8443") + c.ruta);
    }
}

TEST(SubidaDocumento, url_encoding_in_windows_1252)
{
    const struct
    {
        QString texto;
        QString codificado;
    } casos[] = {
        { "/a b.pdf", "%2Fa+b.pdf" },
        { "Az09-_.!~", "Az09-_.!%7E" },
        // Accented letters are encoded too: raw bytes are not valid in an address.
        { "Año€", "A%F1o%80" },
        // Not in the code page at all.
        { "a\u0142b", "a_b" },
        { "&?=%\n", "%26%3F%3D%25%0A" },
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubidaDocumento::URLEncode(c.texto), c.codificado) << c.texto.toStdString();
}

TEST(SubidaDocumento, boundary_is_the_hexadecimal_milliseconds_of_the_day)
{
    EXPECT_EQ(SubidaDocumento::limite(255), QString(27, u'-') + QStringLiteral("FF"));
    // Through a single-precision number, as the suite's client took it: 86,399,999 is not exact.
    EXPECT_EQ(SubidaDocumento::limite(86399999), QString(27, u'-') + QStringLiteral("5265C00"));
}

// The upload's name becomes a file of the data folder and a line of the command file: only a
// plain name in that folder will do.
TEST(SubidaDocumento, only_a_plain_file_name_is_a_valid_upload_name)
{
    const struct
    {
        QString nombre;
        bool valido;
    } casos[] = {
        { "DOC_20250307090405.pdf", true },
        { "..pdf", true }, // dots in a name are only dots
        { QString(), false },
        { ".", false },
        { "..", false }, // the folder above the data folder
        { "../DOC.pdf", false },
        { "a\\b.pdf", false },
        { "a\nb.pdf", false },
        { QStringLiteral("a") + QChar(0x7f) + QStringLiteral("b.pdf"), false },
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubidaDocumento::nombreValido(c.nombre), c.valido) << c.nombre.toStdString();
}

// Without an HTTP service on this machine an upload is refused in words before anything is
// posted (a missing or empty file: the sender's form tests).
TEST(SubidaDocumento, an_upload_that_cannot_start_says_why)
{
    QTemporaryDir dir;
    const QString lleno = dir.filePath("lleno.pdf");
    testsupport::writeFile(lleno, "%PDF");
    int transferencias = 0;
    EXPECT_EQ(SubidaDocumento::sube("https://x.example/u", lleno, "/Clientes/1/a.pdf",
                  HttpSeguridad(), 0, [&](const std::function<void()>&) { ++transferencias; }),
        "Se produjo un error: No se pueden hacer envíos por HTTPS en este equipo");
    EXPECT_EQ(transferencias, 0);
}

} // namespace
