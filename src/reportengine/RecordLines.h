#pragma once

#include <span>
#include <vector>

#include <QLocale>
#include <QString>

#include "reportengine/BandContext.h"
#include "reportengine/CompiledReport.h"
#include "reportengine/PageSink.h"
#include "reportengine/RecordColumns.h"

// What the sections of one run print, written to the record stream as its cells: a document's
// heading and foot lines, a group's caption and footer, a document's figures as numbers.
class RecordLines
{
public:
    RecordLines(const CompiledReport& report, const BandContext& run, const RecordColumns& columns,
        const QLocale& locale);

    // What the sections print: their shown texts, fields and (with `totals`) totals, line by
    // line in reading order, each value with its pattern. A document's `heading` leaves out the
    // column captions.
    std::vector<std::vector<PrintedPiece>> printed(
        std::span<const CompiledSection> sections, bool totals, bool heading = false) const;
    // A piece as printed.
    QString text(const PrintedPiece& piece) const;
    // What a group's header or footer prints as text: its shown texts, fields and (in a footer)
    // totals in reading order, blank separated.
    QString text(const std::vector<CompiledSection>& sections, bool totals) const;
    // The sections' lines, each as a document line of `records`.
    void write(RecordSink& records, std::span<const CompiledSection> sections, bool totals,
        bool heading) const;
    // The end of group `level`: its footer piece by piece, then as one text.
    void writeGroupEnd(RecordSink& records, int level, const CompiledGroup& group) const;
    // A document's figures that print as texts (a quantity as the buffer wrote it, a price
    // with the decimals it was given: right-aligned texts that read whole as numbers) are
    // numbers in the record.
    const std::vector<Value>& figuresAsNumbers(const std::vector<Value>& record);

private:
    const CompiledReport& m_report;
    const BandContext& m_run;
    const RecordColumns& m_columns;
    QLocale m_locale;
    std::vector<Value> m_figures;
};
