#pragma once

#include <vector>

#include <QHash>
#include <QSaveFile>
#include <QFile>

#include "reportengine/FontSubstitution.h"
#include "reportengine/PageSink.h"

// Writes the pages as an RTF document a word processor can edit: each band of a page (the
// texts and images that share a line on paper) becomes a table row whose cells sit at the
// items' columns (items one over the other share their column's cell, a paragraph each, at its
// own width), with exact row heights and the vertical gaps kept, one page per printed page.
// Lines and boxes are not carried over: they would pin the text in drawing objects.
class RtfSink final : public PageSink
{
public:
    explicit RtfSink(const QString& path);

    bool begin(const DocumentInfo& info) override;
    bool page(const PageDisplayList& page, const DocumentResources& resources,
        const DeferredValues* deferred) override;
    bool finish(const DeferredValues& deferred) override;
    QString errorString() const override { return m_error; }

    // Text in RTF: control characters escaped, anything outside ASCII as \u.
    static QByteArray escaped(const QString& text);

private:
    struct Cell;
    struct Column;

    // The texts and pictures of a page, top to bottom and left to right.
    static std::vector<Cell> cellsOf(const PageDisplayList& page,
        const DocumentResources& resources, const DeferredValues* deferred);
    // Where the band that starts at cell `first` ends (the cell after it), and its bottom.
    static std::size_t bandEnd(const std::vector<Cell>& cells, std::size_t first, Coord& bottom);
    // The columns of the band of cells `first` to `last`, each column's cells top to bottom.
    static std::vector<Column> columnsOf(
        std::vector<Cell>& cells, std::size_t first, std::size_t last);
    // A band as a table row from `top` to `bottom`: its cells at their columns.
    QByteArray row(const std::vector<Cell>& cells, const std::vector<Column>& columns, Coord top,
        Coord bottom, const DocumentResources& resources);
    // One text or picture of a cell, without the end of its paragraph.
    QByteArray paragraph(const Cell& cell, const DocumentResources& resources);
    int colorIndex(QRgb color);
    bool fail(const QString& what);

    QString m_path;
    QFile m_body; // the document's body; the font and colour tables are only known at the end
    FontSubstitution m_fonts;
    std::vector<FontSpec> m_fontSpecs;
    QHash<QRgb, int> m_colors;
    std::vector<QRgb> m_colorOrder;
    DocumentInfo m_info;
    bool m_firstPage = true;
    QString m_error;
};
