/*
 * Renders one price list as both PDF and RTF with rp_render, turns the RTF into a PDF through an
 * office conversion, and compares the first text line of every page of the two PDFs. firstLines
 * extracts each page's text separately with pdftotext, so the comparison covers both the number of
 * pages and what heads each one.
 */
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reportengine/PdfTools.h"
#include "support/DemoDatabaseFiles.h"
#include "support/ExternalTools.h"
#include "support/ToolProcess.h"

namespace {

// Each page's first line of text, blank lines skipped.
QStringList firstLines(const QString& pdf)
{
    QStringList lines;
    // The -f and -l options are given the same page, so each pdftotext run prints only that page
    // to standard output ("-").
    for (int page = 1; page <= PdfTools::pageCount(pdf); ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-") });
        text.waitForFinished();
        const QString whole = QString::fromUtf8(text.readAllStandardOutput());
        // trimmed() drops leading blank lines, so section 0 is the first line with text;
        // simplified() collapses the layout spacing, which differs between the two PDFs.
        lines << whole.trimmed().section(u'\n', 0, 0).simplified();
    }
    return lines;
}

// A price list of a few pages written as RTF keeps its pages in a word processor: as many as the
// PDF's, each beginning with the list's heading, not with what the page before left over.
TEST(RpRenderWriter, a_price_list_s_rtf_keeps_its_pages_in_a_word_processor)
{
    OFFICE_OR_SKIP();
    QTemporaryDir dir;
    const QString db = testsupport::writeDemoDatabases(dir.filePath(QStringLiteral("db")));
    ASSERT_FALSE(db.isEmpty());
    QString converted;
    // Both formats use the same definition, selection and formula, so only the writer differs; the
    // output names lista.pdf and lista.rtf are read back below.
    for (const char* format : { "pdf", "rtf" }) {
        const QString out = dir.filePath(QStringLiteral("lista.") + QLatin1String(format));
        QProcess render;
        render.setProcessEnvironment(testsupport::toolEnvironment());
        render.start(QStringLiteral(RP_RENDER_EXE),
            { QStringLiteral("--definition"),
                QStringLiteral(RP_SOURCE_DIR "/share/reports/RP_ListaPrecios.rpt"),
                QStringLiteral("--db"), db, QStringLiteral("--format"), QLatin1String(format),
                QStringLiteral("--out"), out, QStringLiteral("--selection"),
                QStringLiteral("{V_MA_PRECIOS.IdLista} = '   1' AND "
                               "{v_ma_articulos.IDARTICULO} <= '000150'"),
                QStringLiteral("--formula"), QStringLiteral("Nombreempresa='Ferretería'") });
        ASSERT_TRUE(render.waitForFinished(120000));
        ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    }
    const QString writer = dir.filePath(QStringLiteral("writer"));
    QDir().mkpath(writer);
    const QString pdf = testsupport::officeConvert(
        dir.filePath(QStringLiteral("lista.rtf")), QStringLiteral("pdf"), writer);
    ASSERT_FALSE(pdf.isEmpty());

    const QStringList printed = firstLines(dir.filePath(QStringLiteral("lista.pdf")));
    // Requiring three or more pages makes sure the list actually breaks across pages.
    ASSERT_GE(printed.size(), 3);
    for (const QString& line : printed)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Ferretería Fecha:"))) << line.toStdString();
    // Equal lists mean an equal page count and the same heading on each page.
    EXPECT_EQ(firstLines(pdf), printed);
}

} // namespace
