/*
 * Tests of EstiloFormulario. AplicaSkinFormulario reads the user's skin number for the current
 * database from an ini file in the program folder, records it in Globales and dresses the window
 * with the matching style file through a SkinFramework child. AplicaIconoYBarras sets the window
 * icon and makes toolbars flat or raised from the workstation setting. The fixture points the
 * program folder at a temporary directory holding one style file per look, and registers the data,
 * global, startup and control services the code reads.
 */
#include "formhelpers/EstiloFormulario.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "data/DataObjects.h"
#include "formhelpers/Controles.h"
#include "formhelpers/SkinFramework.h"
#include "platform/Service.h"
#include "services/Globales.h"
#include "services/VariablesInicio.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

namespace {

// The look each style file of the test program folder stands for, so a test can tell them apart.
const char* const LookFiles[][2] = {
    { "styles/vista.cjstyles", "QWidget { color: #000001; }" },
    { "styles/winxp.luna.cjstyles", "QWidget { color: #000002; }" },
    { "styles/winxp.royale.cjstyles", "QWidget { color: #000003; }" },
    { "styles/itunes/normalitunes.ini", "QWidget { color: #000004; }" },
    { "styles/office2007.cjstyles", "QWidget { color: #000000; }" },
};

// The style files above differ only in the last digit of their color, 1 to 4, with 0 for Office
// 2007; that digit is the number this function takes to build the expected sheet.
QString look(int n)
{
    return QStringLiteral("QWidget { color: #00000%1; }").arg(n);
}

class EstiloFormularioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written in lower case: the program's "Styles/..." names must still find them.
        testsupport::environment().setExecutableFolder(m_home.path());
        for (const auto& file : LookFiles)
            write(QString::fromLatin1(file[0]), file[1]);
        // The database name "Demo" matches the DEMO part of the section names the tests write.
        m_data.gDB.gDBName = QStringLiteral("Demo");
    }

    void write(const QString& name, const QByteArray& content)
    {
        const QString path = m_home.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir m_home;
    DataObjects m_data;
    ScopedService<DataObjects> m_dataService { m_data };
    Globales m_globales;
    ScopedService<Globales> m_globalesService { m_globales };
    VariablesInicio m_inicio;
    ScopedService<VariablesInicio> m_inicioService { m_inicio };
    Controles m_controles;
    ScopedService<Controles> m_controlesService { m_controles };
};

// Q_OBJECT gives the class its own meta-object with FrmMDI as its class name; the moc include at
// the end of the file compiles it.
class FrmMDI : public QWidget
{
    Q_OBJECT
};

QToolBar* addToolbar(QWidget& form, const QString& name)
{
    auto* bar = new QToolBar(&form);
    bar->setObjectName(name);
    bar->addAction(QStringLiteral("Pantalla"));
    return bar;
}

bool flat(QToolBar* bar)
{
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    return !buttons.isEmpty() && buttons.first()->autoRaise();
}

} // namespace

TEST_F(EstiloFormularioTest, the_stored_skin_number_chooses_the_look)
{
    // value stored (nullptr: no key for this user and database) | skin number | look
    const std::tuple<const char*, qint16, int> rows[] = {
        { nullptr, 4, 4 },
        { "1", 1, 1 },
        { "2", 2, 2 },
        { "3", 3, 3 },
        { "4", 4, 4 },
        { "2.6", 3, 3 }, // rounded to the nearest
        { "2.5", 2, 2 }, // half to even, as the suite's conversion
        { " 1 ", 1, 1 },
        { "abc", 0, 0 }, // no number: 0, the Office look
        { "7", 7, 0 },
        // The ends of the 16-bit range.
        { "32767", 32767, 0 },
        { "-32768", -32768, 0 },
    };
    for (const auto& [stored, skinNumber, lookNumber] : rows) {
        // When stored is null, only another section is written, so this user and database have no
        // key and the default skin 4 applies.
        write(QStringLiteral("ZR417px.INI"),
            stored ? QByteArray("[OPERADOR_DEMOStyles]\r\nStyles=") + stored + "\r\n"
                   : QByteArray("[OTRO_DEMOStyles]\r\nStyles=1\r\n"));
        QWidget form;

        EstiloFormulario::AplicaSkinFormulario(&form);

        SCOPED_TRACE(stored ? stored : "(none)");
        // gEstiloSkin keeps the number read even when no look exists for it, as with 7 or 32767,
        // while the window falls back to look 0.
        EXPECT_EQ(m_globales.gEstiloSkin, skinNumber);
        EXPECT_EQ(form.styleSheet(), look(lookNumber));
        // The skin object is found by the name SkinFramework1; a later test shows that an existing
        // one is reused, not doubled.
        auto* skin = form.findChild<SkinFramework*>(QStringLiteral("SkinFramework1"));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->ApplyOptions() & 1, 1);
    }
}

TEST_F(EstiloFormularioTest, each_database_keeps_its_own_choice_for_the_same_user)
{
    // The lower-case file name here and the upper-case one above reach the same settings. The two
    // sections differ only in the database name, and "sucursal" reads SUCURSALStyles, so that name
    // is upper-cased.
    write(QStringLiteral("zr417px.ini"),
        "[OPERADOR_DEMOStyles]\r\nStyles=1\r\n[OPERADOR_SUCURSALStyles]\r\nStyles=3\r\n");
    QWidget demo;
    QWidget sucursal;

    EstiloFormulario::AplicaSkinFormulario(&demo);
    m_data.gDB.gDBName = QStringLiteral("sucursal");
    EstiloFormulario::AplicaSkinFormulario(&sucursal);

    EXPECT_EQ(demo.styleSheet(), look(1));
    EXPECT_EQ(sucursal.styleSheet(), look(3));
}

TEST_F(EstiloFormularioTest, a_missing_look_is_silent_and_the_window_is_still_dressed)
{
    // With no settings file the skin is 4, whose iTunes file is now gone, so no style loads and
    // the red sheet set earlier is cleared.
    QFile::remove(m_home.filePath(QStringLiteral("styles/itunes/normalitunes.ini")));
    QWidget form;
    form.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    auto* skin = new SkinFramework(&form);
    skin->setObjectName(QStringLiteral("SkinFramework1"));
    skin->setApplyOptions(4);

    EstiloFormulario::AplicaSkinFormulario(&form);

    // Nothing loaded, so the window gets the plain look; the other option bits stay.
    EXPECT_TRUE(form.styleSheet().isEmpty());
    // The options set to 4 become 5: bit 0 is added and bit 2 is kept.
    EXPECT_EQ(skin->ApplyOptions(), 5);
    EXPECT_EQ(form.findChildren<SkinFramework*>().size(), 1);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(EstiloFormularioTest, every_look_of_the_table_is_shipped)
{
    const char* const shipped[] = { "Styles/Vista.cjstyles", "Styles/WinXP.Luna.cjstyles",
        "Styles/WinXP.Royale.cjstyles", "Styles/Office2007.cjstyles" };
    SkinFramework skin;
    for (const char* path : shipped) {
        // These load the installed files under RP_SHARE_DIR, by their capitalised names, not the
        // test copies.
        EXPECT_NO_THROW(
            skin.LoadSkin(QStringLiteral(RP_SHARE_DIR "/") + QLatin1String(path), QString()))
            << path;
        EXPECT_FALSE(skin.styleSheet().isEmpty()) << path;
    }
    EXPECT_NO_THROW(skin.LoadSkin(
        QStringLiteral(RP_SHARE_DIR "/Styles/iTunes"), QStringLiteral("Normalitunes.ini")));
    EXPECT_TRUE(skin.styleFile().endsWith(QStringLiteral("iTunes/Normalitunes.ini")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(RP_SHARE_DIR "/corvane.ico")));
}

// A style that is no number leaves the toolbars as they are, and each toolbar is tried.
TEST_F(EstiloFormularioTest, toolbars_take_the_workstation_style)
{
    const std::pair<Value, std::optional<bool>> rows[] = {
        { Value(QStringLiteral("1")), true },
        { Value(QStringLiteral("0")), false },
        { Value(qint32(1)), true },
        { Value(QStringLiteral("plano")), std::nullopt },
    };
    for (const auto& [style, flatButtons] : rows) {
        m_inicio.gFlatToolbars = style;
        QWidget form;
        QList<QToolBar*> bars;
        for (const char* name : { "UtilKzq1", "Util0011", "TBarRep1" }) {
            bars.append(addToolbar(form, QLatin1String(name)));
            // Each button starts out not raised, so a flat result can only come from the code
            // under test, and the "plano" row can show that the buttons are left alone.
            bars.last()->findChildren<QToolButton*>().first()->setAutoRaise(false);
        }

        EstiloFormulario::AplicaIconoYBarras(&form);

        for (QToolBar* bar : bars) {
            SCOPED_TRACE(bar->objectName().toStdString() + " " + style.toString().toStdString());
            EXPECT_EQ(flat(bar), flatButtons.value_or(false));
            EXPECT_EQ(bar->property("StyleBar").isValid(), flatButtons.has_value());
            // StyleBar records 1 for flat and 0 otherwise, and stays unset when the style is not a
            // number.
            EXPECT_EQ(bar->property("StyleBar").toInt(), flatButtons.value_or(false) ? 1 : 0);
        }
        EXPECT_FALSE(form.windowIcon().isNull());
    }

    // The MDI frame gets its icon and nothing else.
    m_inicio.gFlatToolbars = Value(QStringLiteral("0"));
    FrmMDI frame;
    QToolBar* bar = addToolbar(frame, QStringLiteral("TBarRep1"));

    EstiloFormulario::AplicaIconoYBarras(&frame);

    EXPECT_FALSE(frame.windowIcon().isNull());
    EXPECT_FALSE(bar->property("StyleBar").isValid());
    // Qt auto-raises buttons in a toolbar, so a flat bar here means the frame's "0" was not
    // applied.
    EXPECT_TRUE(flat(bar)); // Qt's own default, untouched
}

TEST(ClaveEstacion, is_machine_and_user_upper_cased_and_cut_to_fifty)
{
    testsupport::environment().setComputerName(QStringLiteral("caja-2"));
    testsupport::environment().setUserName(QStringLiteral("María"));
    EXPECT_EQ(ClaveEstacion(), QStringLiteral("CAJA-2|MARÍA"));

    testsupport::environment().setComputerName(QString(40, u'p'));
    testsupport::environment().setUserName(QStringLiteral("administrador"));
    // Worked example: 40 characters of machine name, the bar and "ADMINISTRADOR" make 54
    // characters, and cutting to 50 leaves the nine letters ADMINISTR.
    EXPECT_EQ(ClaveEstacion(), QString(40, u'P') + QStringLiteral("|ADMINISTR"));
}

#include "EstiloFormulario_test.moc"
