/*
 * Exercises the checks, accent stripping and body building done by MensajeCorreo. Each table row
 * is passed on its own to revisa, and the test compares the kind of problem found and the
 * offending piece, which is empty when nothing is wrong. A last valid call then checks the cleaned
 * results that revisa hands back. Separate tests cover sinAcentos, and the bodies built for a
 * typed message and for a hidden one.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "sending/MensajeCorreo.h"
#include "support/TestFiles.h"

namespace {

using MensajeCorreo::Problema;

TEST(MensajeCorreo, checks_sender_recipients_and_attachments_before_sending)
{
    // The temporary folder and its files are removed when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("a.pdf");
    // Only a.pdf is written, so no.pdf is the single unreadable attachment, and it comes back as
    // the item.
    testsupport::writeFile(pdf, "%PDF");
    const struct
    {
        const char* nombre;
        QString de;
        QString emailDe;
        QString para;
        QString adjuntos;
        Problema problema;
        QString item;
    } casos[] = {
        { "De with @ is the reply-to", " yo@a.com ", QString(), "x@b.com", QString(),
            Problema::Ninguno, QString() },
        { "De without @ takes the setting", "Ventas", "v@a.com", "x@b.com", QString(),
            Problema::Ninguno, QString() },
        { "no De and no setting", "Ventas", " ", "x@b.com", QString(), Problema::Remitente,
            QString() },
        { "De of two addresses", "a@a.com;b@b.com", QString(), "x@b.com", QString(),
            Problema::Remitente, "a@a.com;b@b.com" },
        { "empty recipient list", "a@a.com", QString(), " ; ", QString(), Problema::Destinatarios,
            " ; " },
        { "recipient with a blank", "a@a.com", QString(), "x@b.com;juan perez@b.com", QString(),
            Problema::Destinatarios, "juan perez@b.com" },
        { "recipient without @", "a@a.com", QString(), "juan", QString(), Problema::Destinatarios,
            "juan" },
        { "recipient starting with @", "a@a.com", QString(), "@b.com", QString(),
            Problema::Destinatarios, "@b.com" },
        { "recipient ending with @", "a@a.com", QString(), "juan@", QString(),
            Problema::Destinatarios, "juan@" },
        { "unreadable attachment", "a@a.com", QString(), "x@b.com",
            pdf + QStringLiteral(";") + dir.filePath("no.pdf"), Problema::Adjuntos,
            dir.filePath("no.pdf") },
        { "attachments with empty pieces", "a@a.com", QString(), "x@b.com",
            QStringLiteral(";") + pdf + QStringLiteral(";;"), Problema::Ninguno, QString() },
    };
    // Every row is an independent call, and its name is printed with any failure.
    for (const auto& c : casos) {
        const MensajeCorreo::Revision r
            = MensajeCorreo::revisa(c.de, c.emailDe, c.para, c.adjuntos);
        EXPECT_EQ(r.problema, c.problema) << c.nombre;
        EXPECT_EQ(r.item, c.item) << c.nombre;
    }
    const MensajeCorreo::Revision r
        = MensajeCorreo::revisa("Ventas", " v@a.com ", "x@b.com;;y@b.com;", pdf);
    EXPECT_EQ(r.responderA, "v@a.com");
    EXPECT_EQ(r.destinatarios, QStringList({ "x@b.com", "y@b.com" }));
    EXPECT_EQ(r.adjuntos, QStringList({ pdf }));
}

TEST(MensajeCorreo, html_body_loses_accents_of_small_and_capital_vowels)
{
    // Both small and capital accented vowels come out small: "Á" gives "a" and "É" gives "e". "ñ"
    // and the unaccented "L" stay as they are.
    EXPECT_EQ(MensajeCorreo::sinAcentos("Árbol único ñandú ÉL"), "arbol unico ñandu eL");
}

// The bodies that go: typed ones without control characters and with an accentless HTML; a hidden
// message as it is, or on "Otro" the link to its attachments when one was made.
TEST(MensajeCorreo, bodies_of_a_typed_or_hidden_message)
{
    // \x01 is the control character the typed bodies lose. The \r\n is kept in the text and
    // becomes "<BR>\n" in the HTML.
    const QString mensaje = QStringLiteral("Canción\x01\r\nDos");
    const QString enlace = QStringLiteral("https://d.example/a.pdf");
    const QString porEnlace = QStringLiteral("Adjunto link con la informacion: ") + enlace;
    const QString html = QStringLiteral("<HTML><BODY>Cancion<BR>\nDos</BODY></HTML>");
    const QString texto = QStringLiteral("Canción\r\nDos");
    const struct
    {
        const char* nombre;
        bool oculto;
        QString servidorTipo;
        QString enlace;
        QString texto;
        QString html;
    } casos[] = {
        { "typed", false, QString(), enlace, texto, html },
        { "hidden", true, "Gmail", enlace, mensaje, mensaje },
        { "hidden on Otro, linked", true, " otro ", enlace, porEnlace, porEnlace },
        { "hidden on Otro, no link", true, "Otro", " ", texto, html },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Hidden rows go through cuerposOcultos with the server type and link; typed rows only
        // through cuerpos. " otro " still matches "Otro", and a blank link " " falls back to the
        // typed bodies.
        const MensajeCorreo::Cuerpos cuerpos = c.oculto
            ? MensajeCorreo::cuerposOcultos(mensaje, c.servidorTipo, c.enlace)
            : MensajeCorreo::cuerpos(mensaje);
        EXPECT_EQ(cuerpos.texto, c.texto);
        EXPECT_EQ(cuerpos.html, c.html);
    }
}

} // namespace
