/*
 * Exercises the Utilidades helpers reached through the global gUtilidades() object, plus the
 * Entorno file launcher and the DialogoArchivo file dialog. Most tests are tables of inputs and
 * expected outputs. Failures that throw are checked through errorNumberOf, which turns a
 * RuntimeError into its number. Date pickers, message boxes, file dialogs and the launcher are
 * fakes from testsupport. Answers are queued on these fakes before the call, and the fakes record
 * what they were asked or shown.
 */
#include "platform/Utilidades.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "platform/DialogoArchivo.h"
#include "platform/Entorno.h"
#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

namespace {

// Short name for gUtilidades(), the reference every test here calls through.
Utilidades& u()
{
    return gUtilidades();
}

// Gives the number of the RuntimeError the call throws, or 0 when it returns normally; other
// exception types pass through.
int errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

// Digit-only codes are trimmed and right-padded to width; other codes are only trimmed. Both are
// cut to width from the left: "12345" at 4 gives "1234". Blank input gives an empty text, not
// padding.
TEST(Utilidades, FormateaCodigo_right_aligns_numbers_and_keeps_other_codes)
{
    struct Row
    {
        const char* code;
        int width;
        const char* expected;
    };
    const Row rows[] = {
        { "1", 4, "   1" },
        { " 12 ", 4, "  12" },
        { "1234", 4, "1234" },
        { "12345", 4, "1234" },
        // Voucher types are compared with "FC", "RM": they must come back as typed.
        { "FC", 4, "FC" },
        { " RM ", 4, "RM" },
        { "A1", 4, "A1" },
        { "ABCDE", 4, "ABCD" },
        { "", 4, "" },
        { "   ", 4, "" },
        // Article ids are fitted to 25.
        { "7790001", 25, "                  7790001" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(u().FormateaCodigo(QString::fromUtf8(row.code), row.width),
            QString::fromUtf8(row.expected))
            << row.code;
    }
}

TEST(Utilidades, ValorMoneda_reads_the_workstation_separator_and_a_point)
{
    // The rows rely on a comma decimal separator, so the test stops if the workstation locale
    // differs.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    struct Row
    {
        const char* text;
        qint64 raw;
    };
    // raw is the amount times 10000: "12,5" gives 125000, and " 1234,56789 " rounds 12345678.9 up
    // to 12345679; the last row reaches the largest qint64.
    const Row rows[] = {
        { "", 0 },
        { "   ", 0 },
        { "12", 120000 },
        { "12,5", 125000 },
        { "12.5", 125000 },
        { "-0,0025", -25 },
        { " 1234,56789 ", 12345679 }, // rounded to four decimals
        { "922337203685477,5807", 9223372036854775807LL },
    };
    for (const Row& row : rows)
        EXPECT_EQ(u().ValorMoneda(QString::fromUtf8(row.text)).raw(), row.raw) << row.text;

    // A thousands separator, a second comma or an exponent is rejected with error 13, not read
    // partly.
    for (const char* bad : { "abc", "1.234,56", "12,5,1", "1e3" }) {
        EXPECT_EQ(errorNumberOf([&] { u().ValorMoneda(QString::fromUtf8(bad)); }), 13) << bad;
    }
}

TEST(Utilidades, ValorEntero_rounds_half_to_even)
{
    struct Row
    {
        const char* text;
        qint32 expected;
    };
    // Halves go to the even neighbour: 2,5 gives 2, 3,5 gives 4, -2,5 gives -2; 2147483647 is the
    // largest qint32.
    const Row rows[] = {
        { "", 0 },
        { "7", 7 },
        { " -7 ", -7 },
        { "2,5", 2 },
        { "3,5", 4 },
        { "-2,5", -2 },
        { "2.6", 3 },
        { "2147483647", 2147483647 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(u().ValorEntero(QString::fromUtf8(row.text)), row.expected) << row.text;

    EXPECT_EQ(errorNumberOf([] { u().ValorEntero(QStringLiteral("SI")); }), 13);
    // One past the qint32 maximum throws a different number from the non-numeric text above.
    EXPECT_EQ(errorNumberOf([] { u().ValorEntero(QStringLiteral("2147483648")); }), 6);
}

// Each text helper's call and the text it gives, one row per case.
TEST(Utilidades, text_helpers)
{
    const QChar nul(0);
    const QChar y255(0xFF);
    // Every call runs while the array is built, so a throwing helper fails the whole test before
    // any row is compared.
    const struct
    {
        QString got;
        const char* expected;
    } rows[] = {
        // Null and Empty read as the empty text.
        { u().ValorCampo(Value::null()), "" }, { u().ValorCampo(Value()), "" },
        { u().ValorCampo(Value(QStringLiteral(" x "))), " x " },
        { u().ValorCampo(Value(qint32(42))), "42" },
        { u().ValorCampo(Value(Currency::fromRaw(12345))), "1.2345" },
        { u().RellenaDerecha(QStringLiteral("ab"), 4), "ab  " },
        { u().RellenaDerecha(QStringLiteral("abcdef"), 4), "abcd" },
        { u().RellenaDerecha(QStringLiteral("ab"), 0), "" },
        { u().RellenaIzquierda(QStringLiteral("12"), 5), "   12" },
        { u().RellenaIzquierda(QStringLiteral("123456"), 4), "1234" },
        { u().RellenaIzquierda(QString(), 3), "   " },
        // Mask records carry NULs and character 255 as fill.
        { u().QuitaCaracteres(
              QStringLiteral("ab") + nul + y255 + u'c', QString(nul), QString(y255)),
            "abc" },
        { u().QuitaCaracteres(QStringLiteral("1,2,3"), QStringLiteral(",")), "123" },
        { u().QuitaCaracteres(QStringLiteral("a|b") + y255, QString(y255), QStringLiteral("|")),
            "ab" },
        { u().Reemplaza(QStringLiteral("V_MA_ARTICULOS a, V_MA_ARTICULOS"),
              QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS")),
            "VT_MA_ARTICULOS a, VT_MA_ARTICULOS" },
        { u().ReemplazaCadena(QStringLiteral("abc"), QString(), QStringLiteral("x")), "abc" },
        { u().ReemplazaCadena(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b")),
            "bAb" },
        { u().LimpiaCadenaFija(QStringLiteral("PC|JUAN   ") + nul + nul), "PC|JUAN" },
        { u().LimpiaCadenaFija(QString(4, nul)), "" },
        { u().LimpiaTexto(QStringLiteral("D'Angelo\x01 12")), "D'Angelo 12" },
        { u().LimpiaTexto(QStringLiteral("5493415551234")), "5493415551234" },
        { u().LimpiaTexto(QStringLiteral("\x02")), "" },
        { u().AjustaDescripcion(QStringLiteral("  Lote\r\n12   A\t ")), "Lote 12 A" },
        { u().RutaConBarra(QStringLiteral("/tmp")), "/tmp/" },
        { u().RutaConBarra(QStringLiteral("/tmp/")), "/tmp/" },
        { u().RutaConBarra(QStringLiteral("/tmp//")), "/tmp/" },
        { u().RutaConBarra(QStringLiteral("datos\\")), "datos/" },
        { u().RutaConBarra(QStringLiteral("/")), "/" },
        { u().RutaConBarra(QString()), "" }, // never the root for nothing
    };
    // n is the row index printed on failure, since got holds no trace of the call that made it.
    int n = 0;
    for (const auto& row : rows)
        EXPECT_EQ(row.got, QString::fromUtf8(row.expected)) << "row " << n++;

    EXPECT_EQ(u().ClasificaTexto(QString()), 0);
    EXPECT_EQ(u().ClasificaTexto(QStringLiteral(" LEN ")), 1);
    // The expected values match a count of words split at blanks, tabs and newlines: "SELECT
    // *\tFROM\nT" has four.
    EXPECT_EQ(u().ClasificaTexto(QStringLiteral("SELECT *\tFROM\nT")), 4);
}

TEST(Utilidades, FechaFormula_gives_the_formula_date_literal)
{
    struct Row
    {
        const char* text;
        const char* expected;
    };
    // Dates are read day-first; two-digit years 29 and below go to 2000s and 30 to 1900s; ISO
    // input is accepted and its time dropped.
    const Row rows[] = {
        { "05/03/2024", "Date(2024,03,05)" },
        { "5/3/2024", "Date(2024,03,05)" },
        { " 31-12-2023 ", "Date(2023,12,31)" },
        { "01/02/29", "Date(2029,02,01)" },
        { "01/02/30", "Date(1930,02,01)" },
        { "2024-03-05", "Date(2024,03,05)" },
        { "2024-03-05 10:30:00", "Date(2024,03,05)" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(u().FechaFormula(QString::fromUtf8(row.text)), QString::fromUtf8(row.expected));

    // The caller decides what a blank or impossible date means.
    for (const char* bad : { "", "  /  /    ", "31/02/2024", "hoy", "2024" }) {
        EXPECT_EQ(errorNumberOf([&] { u().FechaFormula(QString::fromUtf8(bad)); }), 13) << bad;
    }
}

TEST(Utilidades, Encripta_is_one_printable_line_and_reversible)
{
    // The samples include an empty text, quotes, commas, line breaks, non-ASCII and a text holding
    // the tilde used by escapes, all of which must survive the round trip.
    const QString samples[] = {
        QString(),
        QStringLiteral("rozadev"),
        QStringLiteral("Corvane"),
        QStringLiteral("a,b;c \"d\" 'e' ñandú €"),
        QStringLiteral("línea\r\notra\ttab"),
        QStringLiteral("~0041~"),
        QStringLiteral("aaaaaaaa"),
    };
    for (const QString& plain : samples) {
        const QString scrambled = u().Encripta(plain);

        EXPECT_EQ(u().Desencripta(scrambled), plain) << plain.toStdString();
        for (const QChar c : scrambled) {
            // Every output character lies between 33 and 126 and none is a separator or quote, so
            // the result fits on one line inside delimited text.
            EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << scrambled.toStdString();
            EXPECT_FALSE(QStringLiteral(",;'\"=").contains(c)) << scrambled.toStdString();
        }
    }
    EXPECT_NE(u().Encripta(QStringLiteral("rozadev")), QStringLiteral("rozadev"));
    // For this plain ASCII sample the output keeps the input's length of 7.
    EXPECT_EQ(u().Encripta(QStringLiteral("rozadev")).size(), 7);
    // A malformed escape is not ours: it comes back as it is.
    EXPECT_EQ(u().Desencripta(QStringLiteral("ab~zz")), QStringLiteral("ab~zz"));
}

TEST(Utilidades, lists_and_control_arrays)
{
    // Text lookups ignore case but match whole entries, so "IDs" is not found.
    EXPECT_TRUE(u().EstaEnLista(QStringLiteral("ID"), { "Codigo", "ID" }));
    EXPECT_TRUE(u().EstaEnLista(QStringLiteral("id"), { "Codigo", "ID" }));
    EXPECT_FALSE(u().EstaEnLista(QStringLiteral("IDs"), { "Codigo", "ID" }));
    // Value lookups compare across number types (3 against 3.0), but a null is not equal to an
    // empty text.
    EXPECT_TRUE(u().EstaEnLista(Value(qint32(3)), { Value(qint64(1)), Value(3.0) }));
    EXPECT_TRUE(u().EstaEnLista(Value(QStringLiteral("FC")), { Value(QStringLiteral("FC")) }));
    EXPECT_FALSE(u().EstaEnLista(Value::null(), { Value(QString()) }));

    QObject member;
    member.setObjectName(QStringLiteral("txtfields_3"));
    QObject single;
    single.setObjectName(QStringLiteral("CmdAceptar"));
    QObject indexed;
    indexed.setObjectName(QStringLiteral("Opcion"));
    indexed.setProperty("Index", 0);
    // A name ending in "_" and a number, or an Index property, marks a control array member;
    // nullptr gives false.
    EXPECT_TRUE(u().EsArregloControles(&member));
    EXPECT_FALSE(u().EsArregloControles(&single));
    EXPECT_TRUE(u().EsArregloControles(&indexed));
    EXPECT_FALSE(u().EsArregloControles(nullptr));
}

TEST(Utilidades, DescomponeRuta_splits_folder_name_and_extension)
{
    struct Row
    {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* base;
    };
    // Backslashes become slashes in folder, which keeps its trailing separator; the extension
    // follows the last dot, and a name starting with a dot has none.
    const Row rows[] = {
        { "/tmp/informes/lista.pdf", "/tmp/informes/", "lista.pdf", "pdf", "lista" },
        { "C:\\Datos\\estilo.min.css", "C:/Datos/", "estilo.min.css", "css", "estilo.min" },
        { "sin_extension", "", "sin_extension", "", "sin_extension" },
        { "/tmp/.oculto", "/tmp/", ".oculto", "", ".oculto" },
    };
    for (const Row& row : rows) {
        QString folder, name, extension, base;

        u().DescomponeRuta(QString::fromUtf8(row.path), folder, name, extension, base);

        EXPECT_EQ(folder, QString::fromUtf8(row.folder)) << row.path;
        EXPECT_EQ(name, QString::fromUtf8(row.name)) << row.path;
        EXPECT_EQ(extension, QString::fromUtf8(row.extension)) << row.path;
        EXPECT_EQ(base, QString::fromUtf8(row.base)) << row.path;
    }
}

TEST(Utilidades, SeleccionaFecha_returns_the_picked_date_or_keeps_the_text)
{
    QString text = QStringLiteral("05/03/2024");
    // Two picker answers are queued: a date for the first call, a cancel for the second.
    testsupport::datePickers().answer(QDate(2024, 4, 1));
    testsupport::datePickers().answer(std::nullopt);

    EXPECT_EQ(u().SeleccionaFecha(text), QStringLiteral("01/04/2024"));
    // The picked date is written back into text as day/month/year.
    EXPECT_EQ(text, QStringLiteral("01/04/2024"));
    EXPECT_EQ(u().SeleccionaFecha(text), QStringLiteral("01/04/2024"));

    ASSERT_EQ(testsupport::datePickers().initialDates().size(), 2);
    // The picker opens on the text read day-first: 05/03/2024 becomes 5 March.
    EXPECT_EQ(testsupport::datePickers().initialDates()[0], QDate(2024, 3, 5));
}

TEST(Utilidades, PreguntaError_asks_abort_retry_ignore)
{
    testsupport::messages().answer(Msg::Retry);

    const RuntimeError error(3704, QStringLiteral(" Objeto cerrado "), QStringLiteral("x"));

    const int answer = u().PreguntaError(error);

    EXPECT_EQ(answer, Msg::Retry);
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    // The message joins the error number with the trimmed description.
    EXPECT_EQ(testsupport::messages().shown()[0].text,
        QStringLiteral("Ha ocurrido el Siguiente Error (3704) Objeto cerrado"));
    EXPECT_EQ(testsupport::messages().shown()[0].style, 18);
}

TEST(Entorno, opens_a_quoted_path_as_the_path_itself)
{
    int outcome = 0;

    // outcome is filled by the call; the surrounding quotes are stripped before the path is handed
    // to the launcher.
    gEntorno().AbrirArchivo(0, QString(), QStringLiteral("\"/tmp/a b.pdf\""), QString(), QString(),
        Entorno::MinimizedNoActivate, outcome);

    EXPECT_GT(outcome, 32);
    EXPECT_EQ(testsupport::launcher().opened(), QStringList { "/tmp/a b.pdf" });
    EXPECT_EQ(testsupport::launcher().openedMinimized(), QList<bool> { true });
}

TEST(DialogoArchivo, keeps_the_choice_or_the_cancel)
{
    testsupport::fileDialogs().answer(QStringLiteral("/tmp/foto.jpg"));
    // Answers are consumed in order: the first MostrarAbrir gets the file, the second a cancel.
    testsupport::fileDialogs().answer(std::nullopt);
    DialogoArchivo dialogo;
    dialogo.TituloDialogo = QStringLiteral("Adjuntar");
    dialogo.Filtro = QStringLiteral("Imagenes|*.jpg");

    dialogo.MostrarAbrir();
    EXPECT_EQ(dialogo.ArchivoElegido(), QStringLiteral("/tmp/foto.jpg"));
    EXPECT_FALSE(dialogo.Cancelado());
    dialogo.MostrarAbrir();
    // A cancel clears the previous choice instead of keeping it.
    EXPECT_EQ(dialogo.ArchivoElegido(), QString());
    EXPECT_TRUE(dialogo.Cancelado());

    // The fake records the title and filter each request was made with.
    EXPECT_EQ(testsupport::fileDialogs().requests()[0].title, QStringLiteral("Adjuntar"));
    EXPECT_EQ(testsupport::fileDialogs().requests()[0].filter, QStringLiteral("Imagenes|*.jpg"));
}
