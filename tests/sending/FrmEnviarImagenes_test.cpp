/*
 * Tests how the send form handles pictures. A file chosen through CmdBuscar or a clipboard picture
 * pasted through cmdPegar must give a bitmap thumbnail under IMAGENES/thumbs5, one upload to a
 * local HTTPS peer, and a link in the WhatsApp message; a file or clipboard without a picture must
 * give one "Aviso" box and no request. A second test opens the viewer for a relative thumbnail
 * path. imagen writes a filled picture of a given size and format, and cabeceraBmp reads back the
 * thumbnail's header so sizes can be compared as text.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include "sending/CorreoTest.h"
#include "sending/FrmEnviar.h"
#include "sending/FrmImgNew.h"

using testsupport::messages;

namespace {

// A rectangle of 200 x 100 units in a placeable metafile (wmf2gd draws it 150 x 75).
const QByteArray Metarchivo = QByteArray::fromHex(
    "d7cdc69a000000000000c8006400600000000000dd570100090000032c0000000100070000000000050000000b02"
    "00000000050000000c026400c80007000000fc020000ff0000000000040000002d010000070000001b046400c800"
    "0000000004000000f0010000030000000000");

class FrmEnviarImagenes : public DocumentosTest
{
protected:
    QString imagen(const QString& nombre, int ancho, int alto, const char* formato)
    {
        QImage i(ancho, alto, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        const QString ruta = m_dir.filePath(nombre);
        EXPECT_TRUE(i.save(ruta, formato));
        return ruta;
    }

    // "BM", bits per pixel, width x height of a bitmap file's header.
    static QString cabeceraBmp(const QByteArray& b)
    {
        // The header fields used here sit inside the first 54 bytes of a bitmap file: its 14-byte
        // file header plus the 40-byte info header. Shorter data reads as "corto".
        if (b.size() < 54)
            return QStringLiteral("corto");
        const auto entero
            = [&](int desde) { return qFromLittleEndian<qint32>(b.constData() + desde); };
        // Offsets 18 and 22 hold the width and height as signed 32-bit little-endian values, and
        // offset 28 the bits per pixel as 16-bit.
        return QString::fromLatin1(b.left(2)) + u' '
            + QString::number(qFromLittleEndian<quint16>(b.constData() + 28)) + u' '
            + QString::number(entero(18)) + u'x' + QString::number(entero(22));
    }
};

// A chosen file or a pasted picture: the thumbnail written, uploaded and linked; a file with no
// picture, or a clipboard without one, stops.
TEST_F(FrmEnviarImagenes, chosen_or_pasted_picture_is_reduced_uploaded_and_linked)
{
    QImage pegada(800, 600, QImage::Format_RGB32);
    pegada.fill(Qt::red);
    const struct
    {
        const char* nombre;
        QString archivo; // chosen; empty: what the clipboard holds is pasted
        QString cabecera; // of the thumbnail uploaded; empty: nothing written nor uploaded
    } casos[] = {
        { "bitmap", imagen("grande.bmp", 2000, 1000, "BMP"), "BM 24 1100x550" },
        { "jpeg", imagen("alta.jpg", 1000, 2000, "JPEG"), "BM 24 475x950" },
        { "metafile", archivo("rect.wmf", Metarchivo), "BM 24 150x75" },
        { "not a picture", archivo("texto.jpg", "hola"), QString() },
        { "pasted", QString(), "BM 24 800x600" },
        { "clipboard without a picture", QString(), QString() },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        messages().clear();
        HttpsPeer peer;
        // Each case gets a new peer, and apunta points the document server at it. Requests from
        // one case therefore cannot count in another.
        apunta(peer);
        FrmEnviar f;
        f.show();
        // The failing cases leave only text on the clipboard and queue the Ok for the warning box.
        // The others put the red 800 x 600 picture there, which the pasted case expects back
        // unscaled.
        if (c.cabecera.isEmpty()) {
            messages().answer(Msg::Ok);
            QGuiApplication::clipboard()->setText("sin imagen");
        } else {
            QGuiApplication::clipboard()->setImage(pegada);
        }
        testsupport::fileDialogs().answer(c.archivo);

        f.control<QPushButton>(c.archivo.isEmpty() ? "cmdPegar" : "CmdBuscar")->click();

        const QList<HttpsPeer::Peticion> peticiones = peer.peticiones();
        const QString mensaje = f.control<QPlainTextEdit>("txtMensajeWhatsapp")->toPlainText();
        if (c.cabecera.isEmpty()) {
            EXPECT_TRUE(peticiones.isEmpty());
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].title, "Aviso");
            EXPECT_EQ(messages().shown()[0].text, "Imagen no válida");
            EXPECT_EQ(mensaje, QString());
            // The waiting frame must be hidden again after the failure.
            EXPECT_FALSE(f.control<QWidget>("frmEspera")->isVisible());
            continue;
        }
        ASSERT_EQ(peticiones.size(), 1);
        const QString miniatura = f.texto("RutaImagen");
        // The thumbnail's base name is a stamp shared by the thumbnail, the jpeg kept in IMAGENES
        // and the uploaded name in the link.
        const QString sello = QFileInfo(miniatura).baseName();
        EXPECT_EQ(miniatura, datos("IMAGENES/thumbs5/") + sello + ".bmp");
        const QByteArray bmp = testsupport::readFile(miniatura);
        EXPECT_EQ(cabeceraBmp(bmp), c.cabecera);
        // The upload body must contain the thumbnail's bytes exactly.
        EXPECT_TRUE(peticiones[0].cuerpo.contains(bmp));
        EXPECT_EQ(mensaje,
            QStringLiteral("\nLink del documento : https://") + peer.servidor()
                + QStringLiteral("/Clientes/DEMO0001/202403/DOCUMENTO_IMAGEN_") + sello
                + QStringLiteral(".bmp"));
        // The temporary TMP_ jpeg is removed; the copy without the prefix stays.
        EXPECT_FALSE(QFile::exists(datos("IMAGENES/TMP_") + sello + ".jpg"));
        EXPECT_TRUE(QFile::exists(datos("IMAGENES/") + sello + ".jpg"));
        EXPECT_TRUE(messages().shown().isEmpty());
    }
}

TEST_F(FrmEnviarImagenes, viewer_shows_the_picture_of_a_relative_path)
{
    QDir().mkpath(datos("IMAGENES/thumbs5"));
    QImage i(40, 30, QImage::Format_RGB32);
    i.fill(Qt::blue);
    ASSERT_TRUE(i.save(datos("IMAGENES/thumbs5/7.bmp"), "BMP"));
    FrmEnviar f;
    QString titulo;
    QSize tamano;
    m_modales.paso = [&](QDialog& d) {
        auto& visor = dynamic_cast<FrmImgNew&>(d);
        titulo = visor.windowTitle();
        tamano = visor.Image1().size();
    };

    // With RutaImagen still empty, the viewer opens with an empty title.
    f.control<QPushButton>("cmdAbrirImg")->click();
    const QString sinImagen = titulo;
    // The path uses backslashes and is relative to the data folder. It is shown as the viewer's
    // title, and it still loads the 40 x 30 bitmap.
    f.setTexto("RutaImagen", "IMAGENES\\thumbs5\\7.bmp");
    f.control<QPushButton>("cmdAbrirImg")->click();

    EXPECT_EQ(sinImagen, QString());
    EXPECT_EQ(titulo, "IMAGENES\\thumbs5\\7.bmp");
    EXPECT_EQ(tamano, QSize(40, 30));
}

} // namespace
