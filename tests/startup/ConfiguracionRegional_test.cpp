#include "startup/ConfiguracionRegional.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include "platform/Utilidades.h"
#include "services/Formatos.h"
#include "startup/TextosQt.h"

namespace {

// Puts the pinned locale of the tests back, whatever a case set.
class ConfiguracionRegionalTest : public ::testing::Test
{
protected:
    ~ConfiguracionRegionalTest() override
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
};

} // namespace

TEST_F(ConfiguracionRegionalTest, a_locale_that_names_no_region_is_spanish_argentina)
{
    using ConfiguracionRegional::Entorno;
    const std::pair<Entorno, bool> casos[] = {
        { {}, true }, // nothing set: a fresh machine
        { { {}, {}, {}, QStringLiteral("C") }, true },
        { { {}, {}, {}, QStringLiteral("C.UTF-8") }, true },
        { { QStringLiteral("POSIX"), {}, {}, QStringLiteral("es_AR.UTF-8") }, true },
        { { {}, {}, {}, QStringLiteral("es_AR.UTF-8") }, false },
        // Numbers from one locale, dates from another: either naming a region is the user's.
        { { {}, QStringLiteral("de_DE.UTF-8"), {}, QStringLiteral("C") }, false },
        { { {}, {}, QStringLiteral("en_GB.UTF-8"), QStringLiteral("C") }, false },
    };
    for (const auto& [entorno, sinRegion] : casos)
        EXPECT_EQ(ConfiguracionRegional::sinRegion(entorno), sinRegion)
            << entorno.lang.toStdString() + "/" + entorno.lcAll.toStdString();
}

// Amounts and dates under a C locale read as in Argentina; a user's locale orders the dates.
TEST_F(ConfiguracionRegionalTest, dates_and_amounts_follow_the_users_locale_or_argentinas)
{
    QLocale::setDefault(QLocale::c());

    ConfiguracionRegional::aplicaLocale({ {}, {}, {}, QStringLiteral("C") });

    EXPECT_EQ(FmtMoneda(QStringLiteral("1234.5"), 2, true), QStringLiteral("1.234,50"));
    EXPECT_EQ(Utilidades::FormatoFechaCorta(), QStringLiteral("dd/MM/yyyy"));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Utilidades u;
    EXPECT_EQ(Utilidades::FormatoFechaCorta(), QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(u.LeeFecha(QStringLiteral("03/15/2024")), QDate(2024, 3, 15));
    EXPECT_EQ(u.LeeFecha(QStringLiteral("15/03/2024")), QDate());
}

// Texts Debian's translation lacks come from the program's own list; the rest stay Qt's.
TEST_F(ConfiguracionRegionalTest, qts_dialogs_speak_spanish_where_qts_translation_says_nothing)
{
    const TextosQt textos;
    ASSERT_TRUE(textos.cargados());

    const QString tipo = QFileIconProvider().type(QFileInfo(QDir::tempPath()));

    EXPECT_EQ(tipo, QStringLiteral("Carpeta"));
    const std::tuple<const char*, const char*, const char*> filas[] = {
        // The print dialog's refusal of a page list, its title and its text.
        { "QPrintDialog", "Invalid Pages Definition", "Definición de páginas no válida" },
        { "QPrintDialog",
            "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, "
            "'-' to define ranges and make sure ranges do not intersect with each other.",
            "%1 no sigue la sintaxis correcta. Separe páginas e intervalos con ',', indique los "
            "intervalos con '-' y cuide que no se superpongan." },
        // The printer properties' tab: its caption belongs to the form, not the dialog.
        { "QPrintPropertiesWidget", "Advanced", "Avanzado" },
        { "QPlatformTheme", "&Yes", "&Sí" },
    };
    for (const auto& [contexto, original, espanol] : filas)
        EXPECT_EQ(QCoreApplication::translate(contexto, original), QString::fromUtf8(espanol))
            << original;
}
