#pragma once

#include <functional>
#include <vector>

#include <QLocale>
#include <QSet>
#include <QString>

#include "reportengine/BandContext.h"
#include "reportengine/CompiledReport.h"
#include "reportengine/PageSink.h"

// The record stream's columns of one run as a reader of the data expects them: only the fields
// the pages show, each named by the caption printed above it unless the definition names it.
class RecordColumns
{
public:
    // `hiddenForRun` answers whether a suppress formula hides its item on every record of the run.
    RecordColumns(const CompiledReport& report, const BandContext& run,
        std::function<bool(const FormulaNodePtr&)> hiddenForRun, const QLocale& locale);

    // The columns (a field or section hidden for the whole run, such as a list column not chosen
    // or the stock without a warehouse, is left out). Records given to shownValues() afterwards
    // are cut to these columns.
    std::vector<RecordColumn> shown();
    const std::vector<Value>& shownValues(const std::vector<Value>& record);
    // The report's record column that shown column `index` holds.
    std::size_t recordColumn(std::size_t index) const;
    // Whether `item` is a heading shown() took as a column's caption.
    bool isCaption(const CompiledItem* item) const { return m_captionItems.contains(item); }

private:
    // The caption printed above a detail field: the lowest text of the heading (a literal, or a
    // field the whole run prints alike) that stands over the field and reaches no further
    // than half the field's width beyond either edge (a title across the page is no caption);
    // the widest overlap among those on one line, after the heading ruled over several columns
    // above it, when there is one ("4 P. Venta"). Empty when there is none.
    QString captionOf(const ReportItem& field);
    QString captionIn(const std::vector<CompiledSection>& sections, const ReportItem& field);
    // The caption's item in `sections` (see captionOf), with its place down the sections.
    const CompiledItem* captionItem(const std::vector<CompiledSection>& sections,
        const ReportItem& field, double& captionY) const;
    // The heading ruled over the caption and its neighbours ("Lista 4" over "P. Venta", "Util. %"
    // and "Oferta"): a fixed text above a line across the field, as wide as the line.
    const CompiledItem* spannerOver(const std::vector<CompiledSection>& sections,
        const ReportItem& field, const CompiledItem* caption, double captionY) const;
    QString textOf(const CompiledItem& item) const;

    const CompiledReport& m_report;
    const BandContext& m_run;
    std::function<bool(const FormulaNodePtr&)> m_hidden;
    QLocale m_locale;
    std::vector<std::size_t> m_columnMap; // shown record column -> column; empty: all shown
    std::vector<Value> m_shownValues;
    QSet<const CompiledItem*> m_captionItems; // the headings of the record columns
};
