#include "vouchers/ImprimirComprobante.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include "ImpresionDemo.h"
#include "platform/MessageDialog.h"
#include "support/FakeSystem.h"
#include "support/QtPrinters.h"

using namespace ImpresionCpte;

namespace {

class SalidaComprobanteTest : public testsupport::ImpresionDemo
{
protected:
    QStringList formularios() const override
    {
        return { "F1.rpt", "F2.rpt", "F3.rpt", "F4.rpt", "NC.RPT", "FC.rpt", "Unico.rpt",
            "COMANDA_COCINA.rpt", "COMANDA_BAR2.rpt", "PEXX.rpt" };
    }

    // This workstation's settings for a type and letter, and the type's four copy forms.
    void configura(const QString& tc, const QString& letra, const QString& impresora,
        const QString& copias, const QString& destino, const QStringList& archivos = {})
    {
        exec(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, "
                            "CantCopias, CantLineas, DestinoDefault) VALUES ('%1', '%2', "
                            "'puesto01|OPERADOR', '%3', '%4', '30', '%5')")
                 .arg(tc, letra, impresora, copias, destino));
        if (!archivos.isEmpty())
            exec(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, "
                                "Archivo4) VALUES ('%1-%2', '%3')")
                     .arg(tc, letra, archivos.join("', '")));
    }

    struct Resultado
    {
        int destino = 0;
        // Per print: the form's file name and its slot 4 (Encabezado) or 5 (CodigoPostal).
        QStringList impresiones;
        QStringList impresoras;
        bool fin = false;
    };

    Resultado imprime(const QString& tc, const QString& id, int destino = -1,
        const QString& formulario = QStringLiteral("Todos"), bool unaCopia = false)
    {
        const Llamada l = imprimeCpte(
            tc, id, { .destino = destino, .formulario = formulario, .unaCopia = unaCopia });
        Resultado r;
        r.destino = l.destino;
        QString actual;
        for (const QString& e : m_control.log) {
            if (e.startsWith(QLatin1String("3=")))
                actual = QFileInfo(e.mid(2)).fileName();
            else if (e.startsWith(QLatin1String("29(3)=")) || e.startsWith(QLatin1String("29(4)=")))
                actual += u' ' + e.mid(6);
            else if (e == QLatin1String("12()"))
                r.impresiones << actual;
            else if (e.startsWith(QLatin1String("impresora=")))
                r.impresoras << e.mid(10);
            else if (e == QLatin1String("fin"))
                r.fin = true;
        }
        return r;
    }
};

// The default destination word: the destination a -1 takes and where the voucher goes. The
// routes that print no form still end the run.
TEST_F(SalidaComprobanteTest, default_destination_words_set_destination_and_route)
{
    const struct
    {
        const char* tc;
        const char* palabra;
        int destinoPedido;
        int destino;
        const char* impreso; // "" nothing printed
        const char* anexa; // the kitchen call, "" none
    } filas[] = {
        { "NC", "Pantalla", -1, DLL_Print::DestinoPantalla, "NC.RPT", "" },
        { "NC", "impresora", -1, DLL_Print::DestinoImpresora, "NC.RPT", "" },
        { "NC", "E-M@ail", -1, DLL_Print::DestinoMail, "NC.RPT", "" },
        { "NC", "Ninguno", -1, DLL_Print::DestinoPantalla, "NC.RPT", "" },
        { "NC", "", -1, 0, "NC.RPT", "" },
        { "NC", "Otra cosa", -1, 0, "NC.RPT", "" },
        // A given destination stays, whatever the word; the route still follows the word.
        { "NC", "Pantalla", DLL_Print::DestinoImpresora, DLL_Print::DestinoImpresora, "NC.RPT",
            "" },
        { "NC", "Selectivo", DLL_Print::DestinoImpresora, DLL_Print::DestinoImpresora, "", "" },
        { "NC", "Controlador Fiscal:", -1, 0, "", "" },
        { "NC", "Ver COMANDERA cocina", -1, 0, "",
            "comandera NC 000200000045A Ver COMANDERA "
            "cocina 0 0" },
        { "PEBR", "Comandera", -1, 0, "", "comandera PE 000200000045A Comandera 0 1" },
        { "PECO", "Comandera", -1, 0, "", "comandera PE 000200000045A Comandera 1 0" },
        { "PEXX", "Comandera", -1, 0, "", "comandera PE 000200000045A Comandera 0 0" },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(std::string(f.tc) + " " + f.palabra);
        exec("DELETE FROM TA_CONFIG_IMP_CPTE");
        configura(f.tc, "A", "PDF|", "1", f.palabra);
        m_anexas.llamadas.clear();

        const Resultado r = imprime(f.tc, "000200000045A", f.destinoPedido);

        EXPECT_EQ(r.destino, f.destino);
        EXPECT_EQ(m_reporte.DestinoImpresion(), f.destino);
        EXPECT_EQ(r.impresiones.join(u' ').section(u' ', 0, 0), f.impreso);
        EXPECT_EQ(m_anexas.llamadas.join(u'/'), f.anexa);
        EXPECT_TRUE(r.fin);
    }
}

// Five copies on four forms: the fourth form serves every copy from the fourth on, each copy
// with its caption, the printer set before each copy.
TEST_F(SalidaComprobanteTest, copies_take_their_form_and_caption_by_number)
{
    configura("NC", "A", "  PDF  | bandeja 2 ", "5 copias", "Impresora",
        { "F1.rpt", "F2.rpt", "f3.RPT", "F4.rpt" });

    const Resultado r = imprime("NC", "000200000045A");

    const QStringList esperado { "F1.rpt Encabezado = 'ORIGINAL'",
        "F2.rpt Encabezado = 'DUPLICADO'", "f3.RPT Encabezado = 'TRIPLICADO'",
        "F4.rpt Encabezado = 'TRIPLICADO'", "F4.rpt Encabezado = 'TRIPLICADO'" };
    EXPECT_EQ(r.impresiones, esperado);
    EXPECT_EQ(r.impresoras.last(), "PDF|bandeja 2");
    EXPECT_EQ(r.impresoras.size(), 3 * 6);
    EXPECT_TRUE(r.fin);
}

TEST_F(SalidaComprobanteTest, a_preview_shows_each_form_once_and_a_missing_form_is_told)
{
    configura("NC", "A", "PDF|", "4", "Pantalla", { "F1.rpt", "F1.rpt", "F2.rpt", "Falta.rpt" });
    // The report table's own check of the missing copy form, then the copy's.
    testsupport::messages().answer(Msg::Ok);
    testsupport::messages().answer(Msg::Ok);

    const Resultado r = imprime("NC", "000200000045A");

    EXPECT_EQ(r.impresiones,
        (QStringList { "F1.rpt Encabezado = 'ORIGINAL'", "F2.rpt Encabezado = 'TRIPLICADO'" }));
    const auto cajas = testsupport::messages().shown();
    ASSERT_EQ(cajas.size(), 2);
    EXPECT_TRUE(cajas[1].text.startsWith(QLatin1String("No se encuentra el Formulario ")));
    EXPECT_EQ(cajas[1].title, "Atención");
    EXPECT_EQ(cajas[1].style, Msg::Information);
    EXPECT_TRUE(r.fin);
}

// One given form prints once, whatever the copies; an electronic invoice gets an empty caption.
// A printer setting without "|" is the printer's name, not a failure.
TEST_F(SalidaComprobanteTest, a_given_form_prints_once_without_caption)
{
    configura("FC", "A", " Laser ", "3", "Impresora");
    configura("NC", "A", "PDF|", "3", "Impresora");
    const QString unico = carpetaReportes() + QStringLiteral("unico.RPT");

    const Resultado nc = imprime("NC", "000200000045A", -1, unico);
    const Resultado fc = imprime("FC", "000200001202A", -1, unico);

    EXPECT_EQ(nc.impresiones, QStringList { "unico.RPT" });
    EXPECT_EQ(fc.impresoras.last(), "Laser|");
    EXPECT_EQ(fc.impresiones,
        QStringList { "unico.RPT Encabezado='Av. San Martín 1450 - Villa María' "
                      "CodigoPostal=''" });
}

// The electronic invoice's slots: the unit's data under the names its forms read them.
TEST_F(SalidaComprobanteTest, an_electronic_invoice_carries_the_unit_data_in_its_slots)
{
    exec("UPDATE TA_CONFIGURACION SET VALOR = '2' WHERE CLAVE = 'COPIAS_EFACTURA'");

    imprime("FC", "000200001202A", DLL_Print::DestinoImpresora);

    QStringList slots;
    for (const QString& e : m_control.log)
        if (e.startsWith(QLatin1String("29(")))
            slots << e;
    const QStringList una { "29(0)=NombreEmpresa='Ferretería y Almacén El Progreso S.R.L.'",
        "29(1)=Localidad='Ingresos Brutos: 280-145829-4'",
        "29(2)=Direccion='Inicio de Actividades: 01/03/1987'",
        "29(3)=Encabezado='Av. San Martín 1450 - Villa María'" };
    ASSERT_EQ(slots.size(), 10);
    EXPECT_EQ(slots.mid(0, 4), una);
    EXPECT_EQ(slots[4], "29(4)=CodigoPostal='ORIGINAL' ");
    EXPECT_EQ(slots[9], "29(4)=CodigoPostal='DUPLICADO' ");
}

// A failure inside the print goes to the program's reporter: Retry runs the step again, Ignore
// goes on with the next one, Abort leaves without the end-of-run call.
TEST_F(SalidaComprobanteTest, failures_are_retried_ignored_or_end_the_print)
{
    // The company's VAT condition must be a number: this one fails the company data step.
    exec("UPDATE TA_CONFIGURACION SET VALOR = 'XX' "
         "WHERE CLAVE IN ('CONDIVAEMPRESA', 'CONDICIONIVA_UN_1')");
    const struct
    {
        std::vector<int> respuestas;
        int impresiones;
        bool fin;
    } filas[] = {
        { { Msg::Retry, Msg::Ignore }, 1, true },
        { { Msg::Ignore }, 1, true },
        { { Msg::Abort }, 0, false },
    };
    for (const auto& f : filas) {
        testsupport::messages().clear();
        for (int respuesta : f.respuestas)
            testsupport::messages().answer(respuesta);

        const Resultado r = imprime("NC", "000200000045A");

        EXPECT_EQ(r.impresiones.size(), f.impresiones);
        EXPECT_EQ(r.fin, f.fin);
        const auto cajas = testsupport::messages().shown();
        ASSERT_EQ(cajas.size(), int(f.respuestas.size()));
        EXPECT_TRUE(cajas[0].title.contains(QLatin1String("ImprimirComprobante")))
            << cajas[0].title.toStdString();
    }
}

} // namespace
