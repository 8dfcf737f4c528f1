/*
 * Compiles a report definition and runs it, sending pages to a page sink and, when given, rows to
 * a record stream. prepare compiles the definition through ReportCompiler; run calls prepare
 * itself when nothing is compiled yet. run then drives one main ReportRun through a Paginator.
 * Texts that cannot be known while a page is laid out are left in numbered deferred slots. When
 * the rows are exhausted, slot 0 gets the total page count, each restarted numbering gets its own
 * count, and the page-count texts are worked out from those counts. The page sink receives the
 * filled slots in its finish call.
 */
#include "reportengine/ReportRenderer.h"

#include <QSet>

#include "platform/Clock.h"
#include "platform/RuntimeError.h"
#include "reportengine/FontSubstitution.h"
#include "reportengine/FormulaEvaluator.h"
#include "reportengine/Paginator.h"
#include "reportengine/ReportCompiler.h"
#include "reportengine/ReportRun.h"
#include "reportengine/TextMeasurer.h"
#include "reportengine/ValueFormat.h"

namespace {

// Declared ahead because sectionsDefer and hasDeferred call each other: a sub-report item defers
// when its own compiled report does.
bool hasDeferred(const CompiledReport& r);

// True when the formula, or one it names, asks for the page number or the page count.
bool readsPages(const CompiledReport& r, const FormulaNode& node, QSet<QString>& seen)
{
    // The formulas it names are looked at in turn, not one inside the other.
    std::vector<const FormulaNode*> trees { &node };
    // The worklist holds trees still to be searched. Each named formula is pushed at most once,
    // because its lowered name goes into seen the first time it is met. Formulas that name each
    // other therefore still end the loop.
    while (!trees.empty()) {
        const FormulaNode* tree = trees.back();
        trees.pop_back();
        // The predicate does two jobs. It queues each formula it meets, and it answers true only
        // for a call to PageNumber or TotalPageCount.
        const bool reads = anyFormulaNode(*tree, [&](const FormulaNode& n) {
            if (n.kind() == FormulaNodeKind::FormulaRef) {
                const QString key = n.name().toLower();
                const auto named = r.formulas.constFind(key);
                // Names are lowered to match the keys of r.formulas. A name with no entry, or with
                // a null tree, is not searched.
                if (!seen.contains(key) && named != r.formulas.constEnd() && named.value())
                    trees.push_back(named.value().get());
                seen.insert(key);
            }
            return n.kind() == FormulaNodeKind::Call
                && (n.function() == FormulaFunction::PageNumber
                    || n.function() == FormulaFunction::TotalPageCount);
        });
        if (reads)
            return true;
    }
    return false;
}

// True when the record stream cannot be told without laying out the pages: a value it carries
// (selection, order, group keys, totals, the detail sections and their fields) reads the page,
// or a sub-report adds its records where its band is placed.
bool recordsNeedLayout(const CompiledReport& r)
{
    // A sub-report adds its records at the point where its band is placed, so any sub-report
    // forces layout.
    if (!r.subs.empty())
        return true;
    // A single seen set serves every check below, so a formula named by several expressions is
    // searched only once.
    QSet<QString> seen;
    const auto reads
        = [&](const FormulaNodePtr& tree) { return tree && readsPages(r, *tree, seen); };
    if (reads(r.residual))
        return true;
    for (const auto& [tree, descending] : r.localOrder) {
        if (reads(tree))
            return true;
    }
    for (const CompiledGroup& g : r.groups) {
        if (reads(g.key))
            return true;
    }
    for (const SummarySpec& spec : r.summaries) {
        if (reads(spec.expr))
            return true;
    }
    for (const CompiledSection& s : r.details) {
        if (reads(s.suppress))
            return true;
        for (const CompiledItem& ci : s.items) {
            // Only items that feed a record column matter here. An item that is only drawn cannot
            // change the stream.
            if (ci.recordColumn >= 0 && reads(ci.expr))
                return true;
        }
    }
    return false;
}

// Reports whether any item in the sections prints a value that is only known later. With header
// set, which covers report headers and group headers, a Summary item defers because its total is
// not complete until the group or the report ends. In footers the total is already complete.
bool sectionsDefer(const std::vector<CompiledSection>& sections, bool header)
{
    for (const CompiledSection& s : sections) {
        for (const CompiledItem& ci : s.items) {
            if (ci.pageCountExpr || (header && ci.def->kind == ItemKind::Summary))
                return true;
            if (ci.def->kind == ItemKind::Special
                && (ci.def->special == SpecialField::TotalPages
                    || ci.def->special == SpecialField::PageNofM))
                return true;
            // A sub-report defers when anything in its own compiled report does.
            if (ci.sub && hasDeferred(*ci.sub))
                return true;
        }
    }
    return false;
}

bool hasDeferred(const CompiledReport& r)
{
    if (sectionsDefer(r.reportHeaders, true) || sectionsDefer(r.pageHeaders, false)
        || sectionsDefer(r.details, false) || sectionsDefer(r.pageFooters, false)
        || sectionsDefer(r.reportFooters, false))
        return true;
    for (const CompiledGroup& g : r.groups) {
        if (sectionsDefer(g.headers, true) || sectionsDefer(g.footers, false))
            return true;
    }
    return false;
}

// What a page count field reads when pagination has ended: the count; the rest of its formula
// was worked out while its page was laid out.
class PageCountContext final : public FormulaContext
{
public:
    // Evaluates a page-count text that was folded while its page was laid out. Every field it
    // could read was replaced then, so only the count and the print time remain.
    PageCountContext(qint64 count, QDateTime now)
        : m_count(count)
        , m_now(std::move(now))
    {
    }

    // Only a field the record could not give is left in the tree: it fails as it failed then.
    Value fieldValue(const FormulaNode& field) const override
    {
        throw RuntimeError(RuntimeError::InvalidCall,
            QStringLiteral("El campo %1 no está en los datos del informe").arg(field.name()));
    }
    QDateTime currentDateTime() const override { return m_now; }
    qint64 totalPageCount() const override { return m_count; }

private:
    qint64 m_count;
    QDateTime m_now;
};

// The texts of the fields that read the page count, into their deferred slots, once the count
// of each numbering is in its own.
void resolvePageCountTexts(LayoutShared& shared)
{
    std::vector<QString>& slots = shared.deferred.slots;
    for (const PageCountText& t : shared.pageCountTexts) {
        // countSlot names the count for the numbering the field's page belonged to, or slot 0 for
        // the whole document. It holds the decimal text that run wrote, so it must be filled
        // before this is called.
        const PageCountContext context(
            slots[std::size_t(t.countSlot)].toLongLong(), shared.options.printTime);
        const Value value = FormulaEvaluator(context, t.name).evaluateScalar(*t.tree);
        // Each text is formatted with its own pattern and the run's locale, and stored in its own
        // slot.
        slots[std::size_t(t.slot)] = ValueFormat::format(value, t.format, shared.options.locale);
    }
}

} // namespace

ReportRenderer::ReportRenderer(const ReportDefinition& definition, RenderOptions options)
    : m_definition(definition)
    , m_options(std::move(options))
    , m_resources(std::make_unique<DocumentResources>())
{
    // A print time that was not given is read once here. Every date field and every page-count
    // evaluation then sees the same instant.
    if (!m_options.printTime.isValid())
        m_options.printTime = NowOrSystemTime();
}

ReportRenderer::~ReportRenderer() = default;

// Compiles the definition against the data source. A compile or runtime failure leaves the message
// in m_error and clears m_compiled, so the next run compiles again.
bool ReportRenderer::prepare(ReportDataSource& data)
{
    m_error.clear();
    try {
        ReportCompiler compiler(m_options, data, *m_resources, m_log);
        compiler.setFontSubstitution(FontSubstitution(m_definition.fontSubstitutions));
        m_compiled = compiler.compile(
            m_definition, m_options.selection, m_options.sortFields, QStringList());
    } catch (const CompileError& e) {
        m_error = e.message;
        m_compiled.reset();
        return false;
    } catch (const RuntimeError& e) {
        m_error = e.description();
        m_compiled.reset();
        return false;
    }
    return true;
}

const DataQuery& ReportRenderer::query() const
{
    // When nothing is compiled, an empty static query is returned, so callers always get a
    // reference.
    static const DataQuery none;
    return m_compiled ? m_compiled->query : none;
}

bool ReportRenderer::needsResolution() const
{
    // True when some section holds an item whose text is only known after pagination. Always false
    // before a successful prepare.
    return m_compiled && hasDeferred(*m_compiled);
}

DocumentInfo ReportRenderer::documentInfo() const
{
    DocumentInfo info;
    // With no title, the report name is used.
    info.title = m_definition.title.isEmpty() ? m_definition.name : m_definition.title;
    info.creator = m_options.creator;
    info.reportName = m_definition.name;
    info.pageWidth = mmToCoord(m_definition.page.pageWidthMm());
    info.pageHeight = mmToCoord(m_definition.page.pageHeightMm());
    info.landscape = m_definition.page.orientation == PageOrientation::Landscape;
    return info;
}

bool ReportRenderer::run(ReportDataSource& data, PageSink& pages, RecordSink* records)
{
    if (!m_compiled && !prepare(data))
        return false;
    m_pageCount = 0;
    m_recordCount = 0;
    TextMeasurer measurer(*m_resources, FontSubstitution(m_definition.fontSubstitutions));
    // Everything starts empty and is filled below or during the run.
    LayoutShared shared { m_options, data, *m_resources, measurer, {}, nullptr, &pages, records, {},
        {}, 0, {}, {}, -1 };
    // Slot 0 is reserved for the total page count. newSlot only appends, so index 0 keeps this
    // meaning.
    shared.deferred.slots.emplace_back(); // slot 0: total pages
    shared.document = m_compiled->document;
    // The counts are kept on the renderer before being forwarded to the optional callbacks.
    shared.onPage = [this](int page) {
        m_pageCount = page;
        if (onPage)
            onPage(page);
    };
    shared.onRecord = [this](qint64 n) {
        m_recordCount = n;
        if (onRecord)
            onRecord(n);
    };

    const PageSetup& setup = m_definition.page;
    Paginator::Geometry geometry;
    geometry.pageWidth = mmToCoord(setup.pageWidthMm());
    geometry.pageHeight = mmToCoord(setup.pageHeightMm());
    geometry.left = mmToCoord(setup.marginLeftMm);
    geometry.top = mmToCoord(setup.marginTopMm);
    // The body ends above the bottom margin and the combined height of the page footers. ReportRun
    // stacks the footers downward from this line.
    geometry.bodyBottom
        = geometry.pageHeight - mmToCoord(setup.marginBottomMm) - m_compiled->pageFooterHeight;

    // Items are placed at their x from the left margin.
    shared.bodyWidth = geometry.pageWidth - geometry.left - mmToCoord(setup.marginRightMm);
    ReportRun main(*m_compiled, shared, geometry.left);
    main.setMain();
    Paginator paginator(geometry, main);
    // A data-only output gets the records without any page laid out, unless they depend on it.
    const bool layout = pages.wantsPages() || recordsNeedLayout(*m_compiled);
    shared.paginator = layout ? &paginator : nullptr;
    if (!pages.begin(documentInfo())) {
        m_error = pages.errorString();
        return false;
    }
    // The columns are announced after the page sink has begun and before any record is written.
    if (records)
        records->beginRecords(main.shownColumns());
    try {
        main.execute({});
        if (layout)
            paginator.finish();
        // numberingPages gives one count per numbering. numberingSlots were created in the same
        // order by pageCountSlot. The loop stops at the shorter of the two lists.
        const std::vector<int>& numberings = paginator.numberingPages();
        for (std::size_t i = 0; i < shared.numberingSlots.size() && i < numberings.size(); ++i)
            shared.deferred.slots[std::size_t(shared.numberingSlots[i])]
                = QString::number(numberings[i]);
        // Every count must be in place before resolvePageCountTexts reads it.
        shared.deferred.slots[0] = QString::number(paginator.pageCount());
        resolvePageCountTexts(shared);
    } catch (const RuntimeError& e) {
        // A failure with a source reads as "description (source)", for example the formula name
        // "Grupo".
        m_error = e.source().isEmpty() ? e.description()
                                       : QStringLiteral("%1 (%2)").arg(e.description(), e.source());
        return false;
    } catch (const SinkFailure& e) {
        m_error = e.message;
        return false;
    }
    if (records)
        records->endRecords();
    m_pageCount = paginator.pageCount();
    // The sink receives the deferred slots only after they have all been filled.
    if (!pages.finish(shared.deferred)) {
        m_error = pages.errorString();
        return false;
    }
    return true;
}
