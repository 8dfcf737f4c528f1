#include "services/FechaServidor.h"

#include <gtest/gtest.h>

#include "data/DataObjects.h"
#include "platform/AdoTypes.h"
#include "platform/MessageDialog.h"
#include "services/Globales.h"
#include "support/FakeAdoProvider.h"
#include "support/FakeDialogs.h"
#include "support/TestEnvironment.h"

namespace {

// A server that answers nothing to the date statement: the operating date or the clock.
class FechaServidorSinRespuesta : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDB().gServidor = QStringLiteral("SRV");
        gDB().OpenServerADODB(false, adUseClient, QString(), false, false);
        ASSERT_TRUE(gDB().gOpenFlag);
        m_globales.gUtilizarFechaDia = true;
        // The server's date read answers no row.
        m_proveedor.connections().at(0)->script(QStringLiteral("getDate()"), {});
    }

    void operativa(const QString& valor)
    {
        testsupport::FakeAdoConnection::Result fila;
        fila.columns = { { QStringLiteral("VALOR"), adVarChar, 255 },
            { QStringLiteral("valoraux"), adVarChar, 255 } };
        fila.rows = { { Value(valor), Value(QString()) } };
        m_proveedor.connections().at(0)->script(QStringLiteral("FECHAOPERHASTA"), fila);
    }

    testsupport::FakeAdoProvider m_proveedor;
    ScopedService<AdoProvider> m_proveedorServicio { m_proveedor };
    DataObjects m_datos;
    ScopedService<DataObjects> m_datosServicio { m_datos };
    Globales m_globales;
    ScopedService<Globales> m_globalesServicio { m_globales };
};

} // namespace

// The operating date when the settings ask for it and it is a date, else the clock; a failing
// statement takes the same road, after the data layer's own report.
TEST_F(FechaServidorSinRespuesta, takes_the_operating_date_or_the_clock)
{
    const QDateTime finDeAnio(QDate(2024, 12, 31), QTime(0, 0));
    // the operating date asked for | the one stored | the statement fails | the date
    const std::tuple<bool, const char*, bool, QDateTime> casos[] = {
        { true, "31/12/2024", false, finDeAnio },
        { true, "no es fecha", false, testsupport::pinnedNow() },
        { false, "31/12/2024", false, testsupport::pinnedNow() },
        { true, "31/12/2024", true, finDeAnio },
    };
    for (const auto& [utilizaFechaDia, guardada, falla, esperada] : casos) {
        SCOPED_TRACE(guardada);
        testsupport::messages().clear();
        m_globales.gUtilizarFechaDia = utilizaFechaDia;
        operativa(QString::fromLatin1(guardada));
        if (falla) {
            m_proveedor.connections().at(0)->failNextWith(
                testsupport::FakeAdoConnection::Command::Query, 3709, QStringLiteral("cerrada"));
            testsupport::messages().answer(Msg::Abort);
        }

        EXPECT_EQ(FechaServidor(), esperada);
        EXPECT_EQ(testsupport::messages().shown().size(), falla ? 1 : 0);
    }
}
