/*
 * Runs one report or sub-report over its rows. execute opens the query with any link values
 * appended, maps the result columns onto slots, and may sort the rows in memory. For each selected
 * row it works out the group keys and breaks the groups: footers close with the previous row, then
 * headers open. It then adds the row to the summaries and prints or writes the record. The run is
 * also the formula context. Fields are read from m_row, which points at the current or the
 * previous row. Formula results are cached by m_generation, which goes up with each row, each page
 * opened or closed and each group break. Totals and page counts that are not yet known get
 * deferred slots in the shared state. Sub-reports run as nested ReportRuns that share that state,
 * shifted in x.
 */
#include "reportengine/ReportRun.h"

#include <algorithm>
#include <cmath>

#include "platform/RuntimeError.h"
#include "reportengine/FormulaEvaluator.h"
#include "reportengine/ValueFormat.h"

namespace {

// Rows already selected and ordered by the engine, in slot order.
class BufferedRows final : public RowSource
{
public:
    // Replays the buffered rows. m_pos starts at -1, so the first next moves to row 0. No column
    // names are offered because sortLocally makes the slot mapping the identity.
    explicit BufferedRows(QList<QList<Value>> rows)
        : m_rows(std::move(rows))
    {
    }
    QStringList columnNames() const override { return {}; }
    bool next() override { return ++m_pos < m_rows.size(); }
    Value value(int column) const override { return m_rows[m_pos][column]; }

private:
    QList<QList<Value>> m_rows;
    qsizetype m_pos = -1;
};

// Used as the "unknown" test when folding a page-count text. It keeps TotalPageCount calls
// unevaluated, so they can be worked out once the count exists.
bool readsPageCount(const FormulaNode& node)
{
    return anyFormulaNode(node, [](const FormulaNode& n) {
        return n.kind() == FormulaNodeKind::Call && n.function() == FormulaFunction::TotalPageCount;
    });
}

// True when the tree is a constant that prints as true, or And and Or of such constants that
// give true whatever the rest reads. A chain of them is gone through in a loop.
bool alwaysTrue(const FormulaNode& node)
{
    // The walk follows the left spine of And/Or nodes down to the leftmost leaf. Only a constant
    // leaf counts: true, or a nonzero number. Each right operand is then folded in, from the
    // innermost node outward. Example: "True Or x" gives true || alwaysTrue(x), which is true. "x
    // And True" gives false, because x is not a constant.
    const auto connector = [](const FormulaNode& n) {
        return n.kind() == FormulaNodeKind::Binary
            && (n.op() == FormulaOp::Or || n.op() == FormulaOp::And);
    };
    std::vector<const FormulaNode*> chain;
    const FormulaNode* first = &node;
    for (; connector(*first) && first->child(0); first = first->child(0))
        chain.push_back(first);
    bool result = false;
    if (first->kind() == FormulaNodeKind::Constant) {
        const Value& v = first->constant();
        result = v.type() == ValueType::Boolean ? v.toBool() : v.isNumeric() && v.toDouble() != 0;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const FormulaNode& n = **it;
        const bool right = n.child(1) && alwaysTrue(*n.child(1));
        result = n.op() == FormulaOp::Or ? result || right : result && right;
    }
    return result;
}

} // namespace

ReportRun::ReportRun(const CompiledReport& report, LayoutShared& shared, Coord dx)
    : m_report(report)
    , m_shared(shared)
    , m_dx(dx)
    , m_acc(report.summaries.size())
    , m_fixedValues(std::size_t(report.fixedTrees))
    , m_formulaCache(report.formulaTrees.size())
    , m_runTrees(report.formulaTrees.size())
    , m_runTreeReady(report.formulaTrees.size())
    , m_bands(report, shared, dx, *this)
    , m_columns(
          report, *this, [this](const FormulaNodePtr& s) { return hiddenForRun(s); },
          shared.options.locale)
    , m_lines(report, *this, m_columns, shared.options.locale)
{
    // m_cur and m_prev each hold one value per column slot. Formulas read whichever one m_row
    // points at.
    m_cur.resize(std::size_t(report.columns.size()));
    m_prev.resize(std::size_t(report.columns.size()));
    m_row = &m_cur;
    m_open.resize(report.groups.size());
}

void ReportRun::execute(const QList<Value>& linkParameters)
{
    DataQuery query = m_report.query;
    // Link values from a parent row follow the report's own query parameters.
    query.parameters += linkParameters;
    std::unique_ptr<RowSource> rows = m_shared.data.open(query);
    mapColumns(*rows);
    // Sorting reads every row up front and replaces the source with a buffered one.
    if (!m_report.localOrder.empty())
        rows = sortLocally(*rows);

    const std::size_t groups = m_report.groups.size();
    // keys and lastKeys are swapped after each record, so lastKeys always holds the previous
    // record's keys without copying.
    std::vector<Value> keys(groups);
    std::vector<Value> lastKeys(groups);
    // The first row is fetched before startRun, so a document's heading is written only when there
    // is a record.
    bool have = nextSelected(*rows);
    startRun(have);
    bool first = true;
    while (have) {
        // m_recordNumber counts this run's records. recordsRead is shared with sub-reports and
        // counts every record read.
        ++m_recordNumber;
        if (m_shared.onRecord)
            m_shared.onRecord(++m_shared.recordsRead);
        for (std::size_t i = 0; i < groups; ++i)
            keys[i] = m_report.groups[i].key
                ? eval(*m_report.groups[i].key, QStringLiteral("Grupo"))
                : Value();
        // Groups break before this record joins the summaries, so the closing footers show totals
        // that leave it out.
        breakGroups(keys, lastKeys, first);
        for (std::size_t i = 0; i < m_acc.size(); ++i) {
            const SummarySpec& spec = m_report.summaries[i];
            // A summary with no expression adds true for each record, so it counts records.
            m_acc[i].add(spec.expr ? eval(*spec.expr, spec.name) : Value(true));
        }
        printRecord();
        lastKeys.swap(keys);
        // The record just printed becomes m_prev, where the next group break reads it. m_cur is
        // overwritten by the next row.
        std::swap(m_cur, m_prev);
        first = false;
        have = nextSelected(*rows);
    }
    rows.reset();
    // first still true means no record was read.
    finishRun(first);
}

void ReportRun::startRun(bool have)
{
    if (linesOnly())
        writeLines(m_report.reportHeaders, false, false);
    // Report headers are placed only when laying out, and never on label sheets.
    if (!m_report.def->labels.enabled() && m_shared.paginator) {
        for (const CompiledSection& s : m_report.reportHeaders)
            placeSection(s, Role::ReportHeader);
    }
    // A document's identity: what its first page's heading prints.
    if (documentRecords() && have) {
        writeLines(m_report.reportHeaders, false, true);
        writeLines(m_report.pageHeaders, false, true);
    }
}

void ReportRun::breakGroups(
    const std::vector<Value>& keys, const std::vector<Value>& lastKeys, bool first)
{
    const std::size_t groups = keys.size();
    std::size_t changed = 0;
    if (!first) {
        // changed stops at the outermost level whose key differs. For keys (A,1) after (A,2) it is
        // 1, so only level 1 closes and reopens. Example: for keys (A,1) after (A,2), changed is
        // 1, so only level 1 closes and then reopens.
        while (changed < groups && sameKey(keys[changed], lastKeys[changed]))
            ++changed;
        // The keys were worked out for this record: formulas cached meanwhile are its
        // own, and the closing footers must see the previous record's.
        m_row = &m_prev;
        // m_row switches rows here, so the generation goes up each time to keep cached formula
        // values from crossing between the two records.
        ++m_generation;
        closeGroups(int(changed), false);
        m_row = &m_cur;
        ++m_generation;
    }
    // On the first record every level opens, starting at 0.
    if (first || changed < groups)
        openGroups(int(first ? 0 : changed), keys);
}

void ReportRun::printRecord()
{
    const bool labels = m_report.def->labels.enabled();
    const bool layout = m_shared.paginator != nullptr;
    // Detail values are worked out for the record stream only when there is one.
    std::vector<Value>& record = m_recordValues;
    // The record is sized only when there is a record stream. Otherwise it stays empty and the
    // sections only decide whether the record was printed.
    record.assign(m_shared.records ? m_report.recordColumns.size() : 0, Value());
    m_record = m_shared.records ? &record : nullptr;
    // A record whose detail sections are all hidden is not printed, nor written.
    // Its sections go on one page: a margin line never starts the next page alone.
    bool printed = false;
    // Several detail sections are kept on one page together. A single section needs no keep.
    const bool keep = layout && !labels && m_report.details.size() > 1;
    if (keep)
        m_shared.paginator->beginKeep();
    for (const CompiledSection& s : m_report.details) {
        if (!layout)
            printed |= fillRecord(s);
        else if (labels)
            printed |= placeLabel(s);
        else
            printed |= placeSection(s, Role::Body);
    }
    if (keep)
        m_shared.paginator->endKeep();
    m_record = nullptr;
    // Without layout, pageDone never runs. A page sink error is therefore polled every 1024
    // records.
    if (!layout && m_recordNumber % 1024 == 0)
        checkPageSink();
    if (m_shared.records && printed && linesOnly())
        writeLines(m_report.details, false, false);
    else if (m_shared.records && printed && !record.empty())
        m_shared.records->record(documentRecords()
                ? m_lines.figuresAsNumbers(m_columns.shownValues(record))
                : m_columns.shownValues(record));
}

void ReportRun::finishRun(bool none)
{
    const bool labels = m_report.def->labels.enabled();
    const bool layout = m_shared.paginator != nullptr;
    const bool document = documentRecords();
    // After the loop's swap, the last record sits in m_prev, and the final footers read it.
    m_row = &m_prev;
    ++m_generation;
    if (!none)
        closeGroups(0, true);
    if (none)
        m_row = &m_cur; // no record: fields read as Null
    // Only the main run places the no-data notice. An empty sub-report places nothing.
    if (none && layout && m_main)
        placeNoData();
    // A document's foot goes to the record stream as it prints, its sub-reports' lines (the
    // totals) in their place.
    const bool footLines = (document && !none) || linesOnly();
    for (const CompiledSection& s : m_report.reportFooters) {
        if (footLines)
            writeLines({ &s, 1 }, true, false);
        if (!labels && layout)
            placeSection(s, Role::Body);
    }
    if (document && !none)
        writeLines(m_report.pageFooters, false, false);
    // Level -1 resolves every pending total left, including the report-wide ones.
    resolvePending(-1);
}

Value ReportRun::fieldValue(const FormulaNode& field) const
{
    const int slot = field.slot();
    // m_row has one value per column slot. A field the compiler gave no slot fails when it is
    // read.
    if (slot < 0 || std::size_t(slot) >= m_row->size())
        throw RuntimeError(RuntimeError::InvalidCall,
            QStringLiteral("El campo %1 no está en los datos del informe").arg(field.name()));
    return (*m_row)[std::size_t(slot)];
}

FormulaValue ReportRun::formulaValue(const QString& name) const
{
    // Formula names are matched case-insensitively. An unknown name is left to the base context.
    const auto found = m_report.formulaIndex.constFind(name.toLower());
    if (found == m_report.formulaIndex.constEnd())
        return FormulaContext::formulaValue(name);
    return formulaAt(std::size_t(found.value()), name);
}

FormulaValue ReportRun::formulaRefValue(const FormulaNode& reference) const
{
    // The slot was set at compile time. When it is out of range, the name is looked up instead.
    const int slot = reference.slot();
    if (slot < 0 || std::size_t(slot) >= m_formulaCache.size())
        return formulaValue(reference.name());
    return formulaAt(std::size_t(slot), reference.name());
}

Value ReportRun::summaryValue(const FormulaNode& summary) const
{
    // The summary is found by node identity. Its value is whatever the accumulator holds at this
    // moment.
    const auto found = m_report.summaryByNode.constFind(&summary);
    if (found == m_report.summaryByNode.constEnd())
        return FormulaContext::summaryValue(summary);
    const int index = found.value();
    return m_acc[std::size_t(index)].value(m_report.summaries[std::size_t(index)].function);
}

void ReportRun::pageOpened(Paginator& paginator)
{
    // Page headers work their formulas out afresh for each page.
    ++m_generation;
    for (const CompiledSection& s : m_report.pageHeaders) {
        if (auto band = m_bands.buildBand(s, Role::PageHeader))
            paginator.placeFixed(*band);
    }
}

void ReportRun::pageClosing(Paginator& paginator)
{
    ++m_generation;
    // Footers stack downward from the bottom of the body, each one below the previous.
    Coord y = paginator.geometry().bodyBottom;
    for (const CompiledSection& s : m_report.pageFooters) {
        if (auto band = m_bands.buildBand(s, Role::PageFooter)) {
            paginator.placeFooter(*band, y);
            y += band->height;
        }
    }
}

void ReportRun::pageDone(const PageDisplayList& page)
{
    // A refused page becomes a SinkFailure, which run catches.
    if (!m_shared.pages->page(page, m_shared.resources, nullptr))
        throw SinkFailure { m_shared.pages->errorString() };
    if (m_shared.onPage)
        m_shared.onPage(page.number);
}

const FormulaValue& ReportRun::formulaAt(std::size_t index, const QString& name) const
{
    // An entry is reused while its generation matches, or for good once it is fixed. busy is set
    // during evaluation. Example: if formula A names A, the inner lookup finds A busy at the same
    // generation and fails as self-use.
    CachedFormula& entry = m_formulaCache[index];
    if (entry.generation == m_generation || entry.generation == FixedGeneration) {
        if (entry.busy)
            throw RuntimeError(RuntimeError::InvalidCall,
                QStringLiteral("La fórmula «%1» se usa a sí misma").arg(name));
        return entry.value;
    }
    entry.generation = m_generation;
    entry.busy = true;
    const FormulaNodePtr& tree = runTree(index);
    try {
        entry.value = tree
            ? FormulaEvaluator(*this, m_report.formulaSpellings[qsizetype(index)]).evaluate(*tree)
            : FormulaValue(Value(QString()));
    } catch (const RuntimeError&) {
        // Worked out again when asked again: a failure the run's folding caught must be
        // the failure the record then meets, not a formula "using itself".
        entry.busy = false;
        entry.generation = 0;
        throw;
    }
    entry.busy = false;
    // A fixed formula, or one that folds to a constant, keeps its value for the rest of the run.
    if (m_report.formulaFixed[index] || (tree && tree->kind() == FormulaNodeKind::Constant))
        entry.generation = FixedGeneration;
    return entry.value;
}

const FormulaNodePtr& ReportRun::runTree(std::size_t index) const
{
    // A fixed formula is used as compiled. Any other formula is folded once per run against what
    // is already known, then reused.
    if (m_report.formulaFixed[index])
        return m_report.formulaTrees[index];
    if (!m_runTreeReady[index]) {
        m_runTreeReady[index] = true;
        m_runTrees[index] = FormulaFolding::fold(m_report.formulaTrees[index], known());
    }
    return m_runTrees[index];
}

FormulaFolding::Known ReportRun::known() const
{
    FormulaFolding::Known k;
    k.fixedFormula = [this](int index) {
        return std::size_t(index) < m_report.formulaFixed.size()
            && m_report.formulaFixed[std::size_t(index)];
    };
    // Folding asks for a node's value in this run's context. A failure or a non-scalar result
    // gives nullopt, which leaves the node unfolded.
    k.value = [this](const FormulaNode& node) -> std::optional<Value> {
        try {
            const FormulaValue v = FormulaEvaluator(*this, QString()).evaluate(node);
            if (v.isScalar())
                return v.scalar();
        } catch (const RuntimeError&) {
        }
        return std::nullopt;
    };
    return k;
}

bool ReportRun::hiddenForRun(const FormulaNodePtr& suppress) const
{
    // A suppress formula that folds to something always true hides the item for the whole run.
    // m_columns uses this through its callback.
    if (!suppress)
        return false;
    const FormulaNodePtr folded = FormulaFolding::fold(suppress, known());
    return folded && alwaysTrue(*folded);
}

void ReportRun::writeLines(std::span<const CompiledSection> sections, bool totals, bool heading)
{
    m_lines.write(*m_shared.records, sections, totals, heading);
}

void ReportRun::writeGroupEnd(int level, const CompiledGroup& g)
{
    if (!m_shared.records)
        return;
    // Lines-only reports and document groups write their footers as lines. Other groups report the
    // group end to the stream.
    if (linesOnly() || g.def->document)
        writeLines(g.footers, true, false);
    else
        m_lines.writeGroupEnd(*m_shared.records, level, g);
}

int ReportRun::currentPage() const
{
    const Paginator* p = m_shared.paginator;
    // Without a paginator, the page number reads 1.
    return p ? p->displayPageNumber() : 1;
}

qint32 ReportRun::pageCountSlot()
{
    const Paginator* p = m_shared.paginator;
    // Slot 0, the total page count, serves when nothing is laid out or the report never restarts
    // numbering.
    if (!p || !m_report.restartsPageNumbers)
        return 0;
    std::vector<qint32>& slots = m_shared.numberingSlots;
    // One slot per numbering, created the first time that numbering asks. The renderer fills them
    // in this same order from numberingPages.
    while (slots.size() <= std::size_t(p->numbering()))
        slots.push_back(newSlot());
    return slots[std::size_t(p->numbering())];
}

qint32 ReportRun::deferPageCountText(
    const FormulaNodePtr& tree, const QString& format, const QString& name)
{
    // Everything except the page-count calls is worked out now, while this page's values are at
    // hand.
    FormulaFolding::Known k = known();
    k.unknown = readsPageCount;
    FormulaNodePtr folded = FormulaFolding::fold(tree, k);
    const qint32 countSlot = pageCountSlot();
    std::vector<PageCountText>& texts = m_shared.pageCountTexts;
    const auto last = m_shared.lastPageCountText.constFind(tree.get());
    // When this tree's latest text folded to the same tree under the same numbering, its slot is
    // reused instead of a new text being added for each placement.
    if (last != m_shared.lastPageCountText.constEnd()) {
        const PageCountText& t = texts[last.value()];
        if (t.tree == folded && t.countSlot == countSlot)
            return t.slot;
    }
    texts.push_back({ newSlot(), countSlot, std::move(folded), format, name });
    m_shared.lastPageCountText.insert(tree.get(), texts.size() - 1);
    return texts.back().slot;
}

// Places a centred notice band, 12 mm tall, across the body width. Its text is 6 mm tall at 4 mm
// down, and ref 0 points at band.strings[0].
void ReportRun::placeNoData()
{
    const Paginator::Geometry& g = m_shared.paginator->geometry();
    Band band;
    band.height = mmToCoord(12);
    band.strings.push_back(QStringLiteral("No hay datos para los criterios elegidos"));
    DisplayItem d;
    d.kind = DisplayKind::Text;
    d.x = g.left;
    d.y = mmToCoord(4);
    d.w = m_shared.bodyWidth;
    d.h = mmToCoord(6);
    d.font = quint16(m_report.noDataFont);
    d.flags = DisplayFlag::AlignCenter;
    d.ref = 0;
    band.items.push_back(d);
    m_shared.paginator->place(std::move(band));
}

void ReportRun::mapColumns(RowSource& rows)
{
    m_columnOfSlot.resize(std::size_t(m_report.columns.size()));
    // Without literal SQL, the query returns its columns in slot order.
    if (!m_report.literalSql) {
        for (std::size_t i = 0; i < m_columnOfSlot.size(); ++i)
            m_columnOfSlot[i] = int(i);
        return;
    }
    const QStringList names = rows.columnNames();
    for (std::size_t i = 0; i < m_columnOfSlot.size(); ++i) {
        const QString& qualified = m_report.columns[qsizetype(i)];
        // "alias.field" is reduced to "field". A name with no dot is used whole, since indexOf
        // gives -1.
        const QString field = qualified.mid(qualified.indexOf(u'.') + 1);
        int found = -1;
        for (int c = 0; c < names.size() && found < 0; ++c) {
            if (names[c].compare(field, Qt::CaseInsensitive) == 0)
                found = c;
        }
        if (found < 0)
            throw RuntimeError(RuntimeError::InvalidCall,
                QStringLiteral("La consulta del informe %1 no devuelve la columna %2")
                    .arg(m_report.def->name, field));
        m_columnOfSlot[i] = found;
    }
}

std::unique_ptr<RowSource> ReportRun::sortLocally(RowSource& rows)
{
    struct Entry
    {
        std::vector<Value> keys;
        QList<Value> values;
    };
    std::vector<Entry> entries;
    // nextSelected applies the selection and fills m_cur, so each sort key is evaluated against
    // that row.
    while (nextSelected(rows)) {
        Entry e;
        for (const auto& [tree, descending] : m_report.localOrder)
            e.keys.push_back(eval(*tree, QStringLiteral("Orden")));
        e.values = QList<Value>(m_cur.begin(), m_cur.end());
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        for (std::size_t k = 0; k < a.keys.size(); ++k) {
            const bool aNull = a.keys[k].isNull() || a.keys[k].isEmpty();
            const bool bNull = b.keys[k].isNull() || b.keys[k].isEmpty();
            // Null or empty keys sort first: an empty a against a filled b gives 0 - 1 = -1.
            // Descending order flips this, so they then sort last.
            int c = aNull || bNull ? int(bNull) - int(aNull) : compareValues(a.keys[k], b.keys[k]);
            if (m_report.localOrder[k].second)
                c = -c;
            // stable_sort keeps the query's order among rows whose keys are equal.
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    QList<QList<Value>> sorted;
    sorted.reserve(qsizetype(entries.size()));
    for (Entry& e : entries)
        sorted.push_back(std::move(e.values));
    // The buffered rows are already in slot order.
    for (std::size_t i = 0; i < m_columnOfSlot.size(); ++i)
        m_columnOfSlot[i] = int(i);
    // The selection was applied while the rows were buffered, so nextSelected skips it from now
    // on.
    m_presorted = true;
    return std::make_unique<BufferedRows>(std::move(sorted));
}

bool ReportRun::nextSelected(RowSource& rows)
{
    m_row = &m_cur;
    while (rows.next()) {
        for (std::size_t i = 0; i < m_cur.size(); ++i)
            m_cur[i] = rows.value(m_columnOfSlot[i]);
        // Each new row invalidates the cached formula values.
        ++m_generation;
        if (m_presorted || !m_report.residual)
            return true;
        if (!m_residual)
            m_residual = FormulaFolding::fold(m_report.residual, known());
        if (FormulaEvaluator(*this, QStringLiteral("Seleccion")).selects(*m_residual))
            return true;
    }
    return false;
}

const FormulaValue* ReportRun::formulaOf(const FormulaNode& reference) const
{
    const int slot = reference.slot();
    if (slot < 0 || std::size_t(slot) >= m_formulaCache.size())
        return nullptr;
    return &formulaAt(std::size_t(slot), reference.name());
}

Value ReportRun::eval(const FormulaNode& tree, const QString& name) const
{
    // Shortcuts for a bare field or a formula reference. In both, an empty value is returned as
    // Null.
    if (tree.kind() == FormulaNodeKind::Field) {
        Value v = fieldValue(tree);
        return v.isEmpty() ? Value::null() : v;
    }
    if (tree.kind() == FormulaNodeKind::FormulaRef) {
        const FormulaValue* v = formulaOf(tree);
        if (v && v->isScalar())
            return v->scalar().isEmpty() ? Value::null() : v->scalar();
    }
    return FormulaEvaluator(*this, name).evaluateScalar(tree);
}

bool ReportRun::isTrue(const FormulaNodePtr& tree, const QString& name) const
{
    if (!tree)
        return false;
    if (tree->kind() == FormulaNodeKind::FormulaRef) {
        const FormulaValue* v = formulaOf(*tree);
        if (v && v->isScalar()) {
            const Value& s = v->scalar();
            // A null or empty value is false, and a number is true when nonzero. Any other scalar
            // falls through to the evaluator.
            if (s.isNull() || s.isEmpty())
                return false;
            if (s.type() == ValueType::Boolean)
                return s.toBool();
            if (s.isNumeric())
                return s.toDouble() != 0;
        }
    }
    return FormulaEvaluator(*this, name).selects(*tree);
}

// isTrue / eval of a tree marked fixed (index >= 0): worked out on first use, then kept.
bool ReportRun::isTrue(const FormulaNodePtr& tree, int fixed, const QString& name) const
{
    if (fixed < 0 || !tree)
        return isTrue(tree, name);
    // Each fixed index is evaluated once and kept for the rest of this run.
    std::optional<Value>& kept = m_fixedValues[std::size_t(fixed)];
    if (!kept)
        kept = Value(isTrue(tree, name));
    return kept->toBool();
}

Value ReportRun::eval(const FormulaNode& tree, int fixed, const QString& name) const
{
    if (fixed < 0)
        return eval(tree, name);
    std::optional<Value>& kept = m_fixedValues[std::size_t(fixed)];
    if (!kept)
        kept = eval(tree, name);
    return *kept;
}

void ReportRun::openGroups(int from, const std::vector<Value>& keys)
{
    const bool labels = m_report.def->labels.enabled();
    for (int level = from; level < int(m_report.groups.size()); ++level) {
        const CompiledGroup& g = m_report.groups[std::size_t(level)];
        // m_groupNumber counts every group opened, at any level.
        ++m_groupNumber;
        for (std::size_t i = 0; i < m_acc.size(); ++i) {
            // Summaries at this level or deeper start again with the new group.
            if (m_report.summaries[i].level >= level)
                m_acc[i].reset();
        }
        // The stream gets the headers as lines, as a document heading, or as a group start
        // carrying the key and the header text.
        if (linesOnly())
            writeLines(g.headers, false, false);
        else if (m_shared.records && g.def->document)
            writeLines(g.headers, false, true);
        else if (m_shared.records)
            m_shared.records->groupStart(
                level, keys[std::size_t(level)], m_lines.text(g.headers, false));
        if (!m_shared.paginator)
            continue;
        Paginator& p = *m_shared.paginator;
        // A restart is evaluated before the page-break request.
        if (isTrue(g.restartPageNumbers, g.def->name))
            p.restartNumbering();
        // m_started keeps newPageBefore from firing for the first group at this level.
        if (m_started[level] && isTrue(g.newPageBefore, g.def->name))
            p.requestBreak();
        m_started[level] = true;
        if (labels)
            continue;
        // Paired with the endKeep in closeGroups.
        if (g.def->keepTogether)
            p.beginKeep();
        m_open[std::size_t(level)] = true;
        bool firstHeader = true;
        for (const CompiledSection& s : g.headers) {
            if (auto band = m_bands.buildBand(s, Role::GroupHeader, level)) {
                // The first header of a repeating group is marked with its level. When it marks
                // continuation, it is built a second time with m_continuing set, so its Continued
                // fields print, and that copy is attached as repeatAs.
                if (firstHeader && g.def->repeatHeader) {
                    band->repeatLevel = level;
                    // The copy on the pages that continue the group says so.
                    if (s.marksContinuation) {
                        m_continuing = true;
                        if (auto again = m_bands.buildBand(s, Role::GroupHeader, level))
                            band->repeatAs = std::make_shared<const Band>(std::move(*again));
                        m_continuing = false;
                    }
                }
                firstHeader = false;
                // withNext is true, so a header is placed together with the band that follows it.
                placeBand(s, std::move(*band), true);
            }
        }
    }
}

void ReportRun::closeGroups(int downTo, bool atEnd)
{
    const bool labels = m_report.def->labels.enabled();
    // Groups close from the innermost level outward, down to downTo.
    for (int level = int(m_report.groups.size()) - 1; level >= downTo; --level) {
        const CompiledGroup& g = m_report.groups[std::size_t(level)];
        if (!m_shared.paginator) {
            writeGroupEnd(level, g);
            continue;
        }
        Paginator& p = *m_shared.paginator;
        // A document's foot goes to the record stream before its sub-reports' lines.
        if (g.def->document)
            writeGroupEnd(level, g);
        if (!labels) {
            for (const CompiledSection& s : g.footers)
                placeSection(s, Role::Body);
        }
        // This level's deferred totals are filled after its footers are placed and before
        // openGroups resets the accumulators.
        resolvePending(level);
        if (!g.def->document)
            writeGroupEnd(level, g);
        p.groupClosed(level);
        if (!labels && g.def->keepTogether)
            p.endKeep();
        m_open[std::size_t(level)] = false;
        // A page break after the last group would only leave the report footer alone.
        if (!atEnd && isTrue(g.newPageAfter, g.def->name))
            p.requestBreak();
    }
}

void ReportRun::resolvePending(int level)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (level < 0 || it->level == level) {
            const SummarySpec& spec = m_report.summaries[std::size_t(it->summary)];
            // The pending slot gets the accumulator's current value, formatted with the item's
            // pattern.
            m_shared.deferred.slots[std::size_t(it->slot)]
                = ValueFormat::format(m_acc[std::size_t(it->summary)].value(spec.function),
                    it->format, m_shared.options.locale);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

bool ReportRun::placeSection(const CompiledSection& s, Role role)
{
    // An empty result means the section was left out, and the return value says whether it was
    // printed.
    auto band = m_bands.buildBand(s, role);
    if (band)
        placeBand(s, std::move(*band), false);
    return band.has_value();
}

void ReportRun::placeBand(const CompiledSection& s, Band band, bool withNext)
{
    Paginator& p = *m_shared.paginator;
    if (isTrue(s.newPageBefore, s.name))
        p.requestBreak();
    p.place(std::move(band), withNext);
    // Sub-reports run right after their band, so their bands and records follow it.
    runSubreports(s);
    if (isTrue(s.newPageAfter, s.name))
        p.requestBreak();
}

bool ReportRun::fillRecord(const CompiledSection& s)
{
    if (isTrue(s.suppress, s.name))
        return false;
    // With no record stream, a shown section only counts as printed.
    if (!m_record)
        return true;
    for (const CompiledItem& ci : s.items) {
        if (ci.recordColumn >= 0 && ci.expr)
            (*m_record)[std::size_t(ci.recordColumn)] = eval(*ci.expr, ci.formulaName);
    }
    return true;
}

void ReportRun::checkPageSink() const
{
    QString error = m_shared.pages->errorString();
    if (!error.isEmpty())
        throw SinkFailure { std::move(error) };
}

bool ReportRun::placeLabel(const CompiledSection& s)
{
    auto band = m_bands.buildBand(s, Role::Body);
    if (band) {
        // Label bands honour newPageBefore only.
        if (isTrue(s.newPageBefore, s.name))
            m_shared.paginator->requestBreak();
        m_shared.paginator->placeLabel(std::move(*band), m_report.def->labels);
    }
    return band.has_value();
}

void ReportRun::runSubreports(const CompiledSection& s)
{
    for (const CompiledItem& ci : s.items) {
        if (!ci.sub)
            continue;
        QList<Value> params;
        // Link values are worked out from the parent's row and become the sub-report's extra query
        // parameters. A missing link gives Null.
        for (const FormulaNodePtr& link : ci.linkValues)
            params << (link ? eval(*link, ci.formulaName) : Value::null());
        // The parent's offset is added to the item's x, so nested sub-reports shift further right.
        ReportRun sub(*ci.sub, m_shared, m_dx + mmToCoord(ci.def->xMm));
        sub.execute(params);
    }
}

qint32 ReportRun::newSlot()
{
    m_shared.deferred.slots.emplace_back();
    return qint32(m_shared.deferred.slots.size() - 1);
}

Value ReportRun::summaryTotal(int summary) const
{
    return m_acc[std::size_t(summary)].value(m_report.summaries[std::size_t(summary)].function);
}

qint32 ReportRun::deferTotal(int summary, const QString& format)
{
    const qint32 slot = newSlot();
    // The slot stays pending until resolvePending reaches the summary's level, or the run ends.
    m_pending.push_back({ slot, summary, m_report.summaries[std::size_t(summary)].level, format });
    return slot;
}
