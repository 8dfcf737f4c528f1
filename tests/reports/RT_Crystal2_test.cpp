/*
 * Tests ImprimirReporteCrystal and the DLL_Print object against a RecordingControl that logs every
 * call it receives as text, so each test compares the exact sequence of sets and invocations the
 * driver sends. DriverTest registers that control and a DLL_Print as services for each test.
 * Before each test it clears the message store, so answers queued with answer() are used in order
 * by the driver's prompts. imprime() always passes the same two sort fields and selection, and
 * fin() gives the fixed tail that every completed print ends with. Other tests cover retries,
 * e-mail sub-report substitution, a blank program folder, property-by-name failures and
 * ArchivoTemporal.
 */
#include "reports/RT_Crystal2.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RecordingControl.h"
#include "reports/DLL_Print.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

using namespace RT_Crystal2;

namespace {

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is reached through a free function, not a fixture member, so boxes and answers
        // from an earlier test would remain unless cleared here.
        testsupport::messages().clear();
        // Bare report names resolve to this folder plus reports/, as the expected
        // "3=/opt/rp/reports/RP_X.rpt" entries show; the refusal test overwrites it with blanks.
        m_reporte.pPathSistema = QStringLiteral("/opt/rp/");
    }

    // The price list's call: five formulas, two sort fields, no sub-reports, destination 0.
    void imprime(const QString& reporte, const QString& conexion,
        const std::array<FormulaOpcional, 5>& formulas, QString sub1 = QString(),
        QString sub2 = QString(), const QString& sub4 = QString(), bool mail = false)
    {
        // sub1, sub2 and m_titulo are written back by the driver in e-mail mode, while the third
        // sub-report is always empty and the destination is always 0.
        ImprimirReporteCrystal(reporte, { QStringLiteral("+{V.Rubro}"), QStringLiteral("+{V.Id}") },
            QStringLiteral("{V.Lista} = '1'"), conexion, formulas[0], formulas[1], formulas[2],
            formulas[3], formulas[4], sub1, sub2, QString(), sub4, Value(qint32(0)), false, mail,
            m_titulo);
        // These copies are taken after the call, so the mail test reads what the driver left in
        // the sub-report names.
        m_sub1 = sub1;
        m_sub2 = sub2;
    }

    // The tail of every completed job: "108=" with an empty value follows the last sub-report
    // entries, then the settings and the "12()" and "112()" invocations.
    QStringList fin() const
    {
        return { "108=", "24=0", "12()", "124=True", "115=False", "67=2", "17=1", "112()" };
    }

    // Logs each call as a string in log; the retry test sets fallas so that chosen entries fail
    // before they are logged.
    RecordingControl m_control;
    // Members are built in declaration order, so m_control exists before this service is
    // registered with it, and likewise m_reporte before its service.
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
    QString m_titulo;
    QString m_sub1;
    QString m_sub2;
};

TEST_F(DriverTest, names_reports_splits_connections_and_selects_sub_reports)
{
    const struct
    {
        const char* reporte;
        const char* conexion;
        const char* sub1;
        const char* sub2;
        const char* sub4;
        QStringList middle; // after "nuevo", before the end of the sequence
        // Defaults to all slots absent, so a case that omits the formulas expects no "29(...)"
        // entries.
        std::array<FormulaOpcional, 5> formulas = {};
    } cases[] = {
        // The connection's parts, then the formulas in their slots (an absent one's slot is not
        // touched) and the sort fields.
        { "/opt/rp/reports/RP_ListaPrecios.rpt", "DSN=demo; UID=sa; PWD=cl;ave", "", "", "",
            { "20=DSN=demo; UID=sa; PWD=cl;ave", "94=demo", "95=sa", "96=cl;ave",
                "3=/opt/rp/reports/RP_ListaPrecios.rpt", "13={V.Lista} = '1'", "125=True",
                "29(0)=A='1'", "29(1)=B=2", "29(3)=D='x'", "29(4)=E=True", "30(0)=+{V.Rubro}",
                "30(1)=+{V.Id}" },
            { QStringLiteral("A='1'"), QStringLiteral("B=2"), std::nullopt, QStringLiteral("D='x'"),
                QStringLiteral("E=True") } },
        // A bare name is a definition of the reports folder; no connection sets none.
        { "RP_X", "", "", "", "",
            { "3=/opt/rp/reports/RP_X.rpt", "13={V.Lista} = '1'", "125=True", "30(0)=+{V.Rubro}",
                "30(1)=+{V.Id}" } },
        // A Windows path is taken as a path.
        { "C:\\Rep\\RP_X.rpt", "", "", "", "",
            { "3=C:\\Rep\\RP_X.rpt", "13={V.Lista} = '1'", "125=True", "30(0)=+{V.Rubro}",
                "30(1)=+{V.Id}" } },
        // Sub-reports 1 and 4 may carry their own selection; sub-report 2 takes the whole text.
        // The sub-reports get the connection without the blank test (a text of lower case).
        { "RP_X", "dsn=otra; uid=u; pwd=p", "RP_RM|{R.Id} = 3", "RP_S|x", "RP_T|{T.A} = 1",
            { "20=dsn=otra; uid=u; pwd=p", "94=otra", "95=u", "96=p", "3=/opt/rp/reports/RP_X.rpt",
                "13={V.Lista} = '1'", "125=True", "30(0)=+{V.Rubro}", "30(1)=+{V.Id}", "108=RP_RM",
                "13={R.Id} = 3", "20=dsn=otra; uid=u; pwd=p", "94=otra", "95=u", "96=p",
                "108=RP_S|x", "20=dsn=otra; uid=u; pwd=p", "94=otra", "95=u", "96=p", "108=RP_T",
                "13={T.A} = 1", "20=dsn=otra; uid=u; pwd=p", "94=otra", "95=u", "96=p" } },
    };
    // Only the log is reset for each case, so the check that no box was shown covers all earlier
    // cases too.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reporte) + " " + c.sub1);
        m_control.log.clear();

        imprime(QString::fromUtf8(c.reporte), QString::fromUtf8(c.conexion), c.formulas,
            QString::fromUtf8(c.sub1), QString::fromUtf8(c.sub2), QString::fromUtf8(c.sub4));

        // Each case's expected log is "nuevo", its middle part and the shared tail.
        QStringList esperado { QStringLiteral("nuevo") };
        esperado << c.middle << fin();
        EXPECT_EQ(m_control.log, esperado);
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    }
}

TEST_F(DriverTest, retry_repeats_ignore_skips_and_abort_leaves_the_sequence)
{
    // Each pair makes one entry fail: the ones that carry the report path, the selection and the
    // first value of the tail.
    m_control.fallas = { { 3, 1 }, { 13, 1 }, { 24, 1 } };
    // Answers are used in order: Retry for the first failure, Ignore for the second and Abort for
    // the third.
    testsupport::messages().answer(Msg::Retry);
    testsupport::messages().answer(Msg::Ignore);
    testsupport::messages().answer(Msg::Abort);

    imprime(QStringLiteral("RP_X"), QString(), {});

    // The path entry fails, Retry sends it again and it is logged. The selection fails, Ignore
    // drops it without a retry. "24=0" fails and Abort ends the job, so "12()" and the rest of the
    // tail are never sent.
    EXPECT_EQ(m_control.log,
        (QStringList { "nuevo", "falla 3=/opt/rp/reports/RP_X.rpt", "3=/opt/rp/reports/RP_X.rpt",
            "falla 13={V.Lista} = '1'", "125=True", "30(0)=+{V.Rubro}", "30(1)=+{V.Id}",
            "108=", "falla 24=0" }));
    // One box per failure, each with the same title and style; the text checked belongs to the
    // first.
    ASSERT_EQ(testsupport::messages().shown().size(), 3);
    const auto& box = testsupport::messages().shown().first();
    EXPECT_EQ(box.title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(box.style, Msg::Critical + Msg::AbortRetryIgnore);
    EXPECT_EQ(box.text,
        QStringLiteral("Ha ocurrido el siguiente error: 91 Variable de objeto no establecida "
                       "ContErr% = 0"));
}

TEST_F(DriverTest, mail_mode_substitutes_the_current_account_sub_reports)
{
    const struct
    {
        const char* reporte;
        bool mail;
        const char* sub1;
        const char* sub2;
        const char* titulo;
    } cases[] = {
        { "RP_CTACTE2", true, "RP_RM", "RP_RMC", "Rp_Tarifolio" },
        { "rp_ctacte2", true, "RP_RM", "RP_RMC", "Rp_Tarifolio" },
        { "rp_ctactesaldos02a", true, "RP_RM", "b", "Rp_Tarifolio" },
        // Outside e-mail mode nothing changes, the caption neither.
        { "RP_CTACTE2", false, "a", "b", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reporte);
        // The caption is an out parameter written only in e-mail mode, so it is reset for each
        // case.
        m_titulo.clear();

        // Both sub-reports start as "a" and "b", and the table gives what the driver leaves in
        // them. The name match ignores case, as the RP_CTACTE2 rows show, and rp_ctactesaldos02a
        // replaces only the first.
        imprime(QString::fromUtf8(c.reporte), QString(), {}, QStringLiteral("a"),
            QStringLiteral("b"), QString(), c.mail);

        EXPECT_EQ(m_sub1, QString::fromUtf8(c.sub1));
        EXPECT_EQ(m_sub2, QString::fromUtf8(c.sub2));
        EXPECT_EQ(m_titulo, QString::fromUtf8(c.titulo));
    }
}

TEST_F(DriverTest, refuses_to_print_without_the_program_folder)
{
    // Text made only of blanks counts as missing, so no job is started and the log stays empty.
    m_reporte.pPathSistema = QStringLiteral("  ");
    testsupport::messages().answer(Msg::Ok);

    imprime(QStringLiteral("RP_X"), QString(), {});

    EXPECT_TRUE(m_control.log.isEmpty());
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_EQ(testsupport::messages().shown().first().text,
        QStringLiteral("Se debe informar la Variable pPathSistema$ del Control DLL_Print"));
    EXPECT_EQ(testsupport::messages().shown().first().style, Msg::Critical);
}

TEST_F(DriverTest, report_object_prints_through_the_same_control)
{
    // Settings made on DLL_Print are logged before "nuevo", so they apply to the next job.
    m_reporte.DestinoImpresion(DLL_Print::DestinoArchivo);
    m_reporte.AsignaPropiedad(QStringLiteral("PrintFileName"), QStringLiteral("/tmp/x.RPT"));
    m_reporte.AsignaFormulas({ QStringLiteral("QuePrecio='Precio1'") }, 5);
    m_reporte.NombreImpresora(QStringLiteral("Deposito"));

    m_reporte.Imprimir(
        QStringLiteral("/opt/rp/reports/MA_PRE2.rpt"), {}, QStringLiteral("sel"), QString());
    // Finaliza ends the run and adds "fin" after the job's usual tail.
    m_reporte.Finaliza(20);

    // The printer is logged as its name, a bar and an empty second part.
    QStringList esperado { "PrintFileName=/tmp/x.RPT", "lista=QuePrecio='Precio1'",
        "impresora=Deposito|", "nuevo", "3=/opt/rp/reports/MA_PRE2.rpt", "13=sel", "125=True" };
    esperado << fin() << QStringLiteral("fin");
    EXPECT_EQ(m_control.log, esperado);
    // The destination chosen before printing is still the default afterwards.
    EXPECT_EQ(m_reporte.DestinoPredeterminado(), DLL_Print::DestinoArchivo);
}

TEST_F(DriverTest, property_by_name_failure_is_told_and_the_caller_goes_on)
{
    // A control whose only behaviour is to throw from setByName. It shows that
    // AsignarPropiedadReporte reports the error in a box and returns instead of passing the
    // exception on.
    class Rechaza final : public ReportControl
    {
    public:
        void nuevoTrabajo() override { }
        void set(int, const Value&) override { }
        void setIndexed(int, int, const Value&) override { }
        void invoke(int) override { }
        void setByName(const QString&, const Value&) override
        {
            throw RuntimeError(438, QStringLiteral("El objeto no acepta esta propiedad o método"));
        }
        void setDestinoObjeto(int) override { }
        int destinoObjeto() const override { return 0; }
        void setListaFormulas(const QStringList&) override { }
        void setImpresora(const QString&, const QString&) override { }
        void finalizaCorrida() override { }
    } rechaza;
    // Registered after the fixture's control, so AsignarPropiedadReporte reaches rechaza while
    // guard lives.
    ScopedService<ReportControl> guard(rechaza);
    testsupport::messages().answer(Msg::Ok);

    AsignarPropiedadReporte(QStringLiteral("Otra"), Value(qint32(1)));

    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_EQ(testsupport::messages().shown().first().text,
        QStringLiteral("Se ha producido el siguiente Error: 438 El objeto no acepta esta "
                       "propiedad o método"));
    // This title has trailing marks that the driver's retry box lacks.
    EXPECT_EQ(
        testsupport::messages().shown().first().title, QStringLiteral("Aviso al operador!!!"));
}

TEST(ArchivoTemporal, names_the_file_by_the_time_and_clears_the_way)
{
    QTemporaryDir dir;
    // TEMP holds only blanks, so it is passed over and TMP supplies the folder.
    testsupport::environment().setVariable(QStringLiteral("TEMP"), QStringLiteral("  "));
    testsupport::environment().setVariable(QStringLiteral("TMP"), dir.path() + u'/');
    // A file already exists under the expected time-based name, so the test can check that
    // ArchivoTemporal removes it.
    QFile viejo(dir.filePath(QStringLiteral("103045.PDF")));
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.close();
    // Passed by reference: "PDF" comes back with a leading dot added, while ".RPT" already has
    // one.
    QString extension = QStringLiteral("PDF");
    QString rpt = QStringLiteral(".RPT");

    const QString porHora = ArchivoTemporal(QString(), extension);
    // A given name is kept as it is, spaces included, with the extension appended.
    const QString conNombre = ArchivoTemporal(QStringLiteral(" Lista "), rpt);

    EXPECT_EQ(porHora, dir.filePath(QStringLiteral("103045.PDF")));
    EXPECT_EQ(extension, QStringLiteral(".PDF"));
    EXPECT_FALSE(QFile::exists(porHora));
    EXPECT_EQ(conNombre, dir.filePath(QStringLiteral(" Lista .RPT")));
}

} // namespace
