/*
 * Checks two pieces of the WhatsApp sending code against tables of inputs and exact expected
 * strings. componeMensaje joins the message, the trimmed subject and the links with CRLF breaks,
 * and drops a cash balance body. numero turns a typed phone into an international one. direccion
 * builds the percent-encoded send address. Nothing is shared between the two tests.
 */
#include <gtest/gtest.h>

#include "sending/EnvioWhatsapp.h"

namespace {

TEST(EnvioWhatsapp, message_from_the_mail_fields_and_the_links)
{
    const struct
    {
        const char* nombre;
        QString mensaje;
        QString asunto;
        QString links;
        QString texto;
    } casos[] = {
        { "plain", "Hola\r\nVa la lista", " Lista ", "\r\nhttps://d/2\r\nhttps://d/1\r\n",
            "Hola\r\nVa la lista\r\n \r\n\r\nLista\r\n\r\nLink del documento : "
            "https://d/2\r\nhttps://d/1\r\n" },
        { "no links, no message", "   ", "Lista", QString(), "\r\nLista\r\n" },
        // The budget's anchor keeps its link and legend, the legend on a line of its own.
        { "budget anchor",
            "<a href='https://w/b?id=1'> 'LINK PARA VISUALIZAR Y FIRMAR NUESTRA "
            "PROPUESTA, AQUI' </a>.",
            "Presupuesto", QString(),
            "https://w/b?id=1LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, "
            "AQUI\r\n\r\n \r\n\r\nPresupuesto\r\n" },
        { "cash balance body left out", "SALDO CONSOLIDADO DE CAJA al dia", "Caja", "https://d/1",
            "\r\nCaja\r\n\r\nLink del documento : https://d/1\r\n" },
    };
    for (const auto& c : casos) {
        // SCOPED_TRACE tags any failure with the case's name, so the loop reports which row broke.
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(EnvioWhatsapp::componeMensaje(c.mensaje, c.asunto, c.links), c.texto);
    }
}

TEST(EnvioWhatsapp, number_and_address)
{
    const struct
    {
        QString tecleado;
        QString numero;
    } numeros[] = {
        { "11 5555-0001", "+5491155550001" },
        { "+54 9 11/5555", "+549115555" },
        { "0351\t4000 int.", "+54903514000" },
    };
    // Worked: "11 5555-0001" keeps its digits 1155550001 behind "+549". "0351\t4000 int." keeps
    // 03514000, leading zero included, behind the same prefix. "+54 9 11/5555" already carries it,
    // so it only loses its blanks and slash.
    for (const auto& n : numeros)
        EXPECT_EQ(EnvioWhatsapp::numero(n.tecleado), n.numero) << n.tecleado.toStdString();

    // Every line break is one "%0A"; "&", "+" and accents cannot end or bend the query.
    EXPECT_EQ(
        EnvioWhatsapp::direccion("wa.example", "+5491155550001", "Año 1+1 & más\r\nfin\rya\nok"),
        "https://wa.example/send?phone=+5491155550001&text="
        "A%C3%B1o%201%2B1%20%26%20m%C3%A1s%0Afin%0Aya%0Aok");
}

} // namespace
