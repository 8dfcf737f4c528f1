/*
 * Turns a report definition into a CompiledReport that the renderer and the query runner use.
 * Formula texts become trees; each table.field reference is bound to a column slot, each {@name}
 * to a formula index and each summary call to a SummarySpec. Trees are then checked for types and
 * nesting depth, and sections and items are compiled with fonts, images and nested sub-reports.
 * Last, it marks the fixed formulas and trees and builds the SQL query. m_report, m_reach and
 * m_formulasReached are shared state: compileSubreport saves them around its nested compile() and
 * restores them after. Every refusal is thrown as a CompileError.
 */
#include "reportengine/ReportCompiler.h"

#include <algorithm>

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/ArchivoImagen.h"
#include "reportengine/FormulaOverrides.h"
#include "reportengine/FormulaParser.h"
#include "reportengine/FormulaText.h"
#include "reportengine/SelectionPlanner.h"

namespace {

// Case- and space-insensitive key for a column, so " Clientes " and "Nombre" give
// "clientes.nombre" and every spelling of one field shares one slot.
QString fieldKey(const QString& table, const QString& field)
{
    return table.trimmed().toLower() + u'.' + field.trimmed().toLower();
}

bool isPlainIdentifier(const QString& name)
{
    // Built once and reused; a name is plain only if it starts with a letter or '_' and holds
    // nothing but letters, digits and '_'.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Plain names go into the SQL as written. Any other name is bracketed for SQL Server, and
// double-quoted for the other dialects with inner quotes doubled: my"x becomes "my""x"".
QString quoteIdentifier(const QString& name, SqlDialect dialect)
{
    if (isPlainIdentifier(name))
        return name;
    if (dialect == SqlDialect::SqlServer)
        return u'[' + name + u']';
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// Left and Top set no bit, so a left, top-aligned item gets 0.
quint8 alignFlags(HAlign h, VAlign v)
{
    quint8 f = 0;
    if (h == HAlign::Center)
        f |= DisplayFlag::AlignCenter;
    else if (h == HAlign::Right)
        f |= DisplayFlag::AlignRight;
    if (v == VAlign::Middle)
        f |= DisplayFlag::VAlignMiddle;
    else if (v == VAlign::Bottom)
        f |= DisplayFlag::VAlignBottom;
    return f;
}

} // namespace

// Only references are kept: the options, data source, resources and log must outlive the compiler,
// and messages are appended to the caller's log.
ReportCompiler::ReportCompiler(const RenderOptions& options, ReportDataSource& data,
    DocumentResources& resources, QStringList& log)
    : m_options(options)
    , m_data(data)
    , m_resources(resources)
    , m_log(log)
{
}

std::unique_ptr<CompiledReport> ReportCompiler::compile(const ReportDefinition& def,
    const std::optional<QString>& selection, const QStringList& sortFields,
    const QStringList& linkFields)
{
    // m_report is what every helper reads and writes; for a sub-report it points at the inner
    // report until compileSubreport restores it.
    auto r = std::make_unique<CompiledReport>();
    r->def = &def;
    m_report = r.get();
    // Depth checks in parse() stay off until every formula's depth is in m_reach.
    m_formulasReached = false;

    // Indexes first: every tree parsed from here on has its {@name} nodes bound to them.
    for (const FormulaDefinition& f : def.formulas) {
        const QString key = f.name.toLower();
        // Names match without case: for a repeated name the first one keeps the index and its
        // spelling.
        if (r->formulaIndex.contains(key))
            continue;
        r->formulaIndex.insert(key, int(r->formulaSpellings.size()));
        r->formulaSpellings << f.name;
    }
    for (const FormulaDefinition& f : def.formulas) {
        // A later formula of the same name replaces the earlier tree. parse() binds the fields and
        // {@x} references against the indexes built above.
        r->formulas.insert(f.name.toLower(), parse(f.name, f.text));
        r->formulaNames.insert(f.name.toLower(), f.name);
    }
    // The caller's overrides are the main report's; a sub-report keeps its own formulas.
    const QStringList assignments = m_depth == 0 ? m_options.formulas : QStringList();
    const FormulaOverrideSet overrides = FormulaOverrides::resolve(
        assignments, [&def](const QString& name) -> std::optional<DeclaredFormula> {
            const FormulaDefinition* f = def.formula(name);
            if (!f)
                return std::nullopt;
            return DeclaredFormula { f->name, f->type };
        });
    // Override trees do not come through parse(), so they are bound here, replacing the declared
    // tree under the same key.
    for (const FormulaOverride& o : overrides.applied) {
        r->formulas.insert(o.name.toLower(), o.tree);
        bindTree(o.tree, o.name);
    }
    m_log << overrides.log;
    // Every formula's depth with what it names is known before any other tree is read, so each
    // of those is refused as soon as it reaches too deep (and before a walk that follows the
    // formulas it names can go down a chain of them).
    m_reach.clear();
    // Empty formulas have no tree and are skipped. formulaReach throws CompileError as soon as one
    // formula, with those it names, goes past MaxFormulaDepth.
    for (auto it = r->formulas.cbegin(); it != r->formulas.cend(); ++it) {
        if (it.value())
            formulaReach(it.key(), 0, r->formulaNames.value(it.key()));
    }
    m_formulasReached = true;

    // A selection passed by the caller replaces the definition's one; empty text yields no tree
    // and no filter.
    const FormulaNodePtr selectionTree
        = parse(QStringLiteral("Seleccion"), selection.value_or(def.selection));

    for (const ReportGroup& g : def.groups) {
        CompiledGroup cg;
        cg.def = &g;
        cg.key = parse(QStringLiteral("Grupo %1").arg(g.name), g.expression);
        cg.newPageBefore
            = parse(QStringLiteral("Grupo %1 newPageBefore").arg(g.name), g.newPageBefore);
        cg.newPageAfter
            = parse(QStringLiteral("Grupo %1 newPageAfter").arg(g.name), g.newPageAfter);
        cg.restartPageNumbers = parse(
            QStringLiteral("Grupo %1 restartPageNumbers").arg(g.name), g.restartPageNumbers);
        // Set as soon as one group has a restartPageNumbers formula.
        r->restartsPageNumbers |= cg.restartPageNumbers != nullptr;
        r->groups.push_back(std::move(cg));
    }
    // The formulas were bound before the groups were known: a Sum(x, {group}) in one of them
    // resets with that group, as the same summary written in a field does.
    for (auto it = r->summaryByNode.cbegin(); it != r->summaryByNode.cend(); ++it) {
        // The second argument of a summary call is its group; groupLevelOf gives -1 when it
        // matches no group key.
        if (const FormulaNode* by = it.key()->child(1))
            r->summaries[std::size_t(it.value())].level = groupLevelOf(*by);
    }
    // Sections are compiled only now that r->groups is complete, so Sum(x, {group}) inside their
    // items gets its level straight away.
    for (std::size_t i = 0; i < def.groups.size(); ++i) {
        for (const ReportSection& s : def.groups[i].headers)
            r->groups[i].headers.push_back(
                section(s, QStringLiteral("Encabezado %1").arg(def.groups[i].name)));
        for (const ReportSection& s : def.groups[i].footers)
            r->groups[i].footers.push_back(
                section(s, QStringLiteral("Pie %1").arg(def.groups[i].name)));
    }
    for (const ReportSection& s : def.reportHeaders)
        r->reportHeaders.push_back(section(s, QStringLiteral("Encabezado del informe")));
    for (const ReportSection& s : def.pageHeaders)
        r->pageHeaders.push_back(section(s, QStringLiteral("Encabezado de página")));
    for (const ReportSection& s : def.details)
        r->details.push_back(section(s, QStringLiteral("Detalle")));
    for (const ReportSection& s : def.pageFooters) {
        r->pageFooters.push_back(section(s, QStringLiteral("Pie de página")));
        // The total height of all page footers, kept for reserving room at the bottom of each
        // page.
        r->pageFooterHeight += mmToCoord(s.heightMm);
    }
    for (const ReportSection& s : def.reportFooters)
        r->reportFooters.push_back(section(s, QStringLiteral("Pie del informe")));
    {
        // An empty item has no style name, so the "No data" font comes from the "default" style,
        // or from the built-in one when there is none; the colour and alignment are not kept.
        ReportItem message;
        QRgb color = 0;
        HAlign align = HAlign::Left;
        r->noDataFont = fontOf(message, &color, &align);
    }

    // Record columns: the detail fields in reading order (top to bottom, left to right).
    std::vector<std::pair<const CompiledSection*, CompiledItem*>> fields;
    for (CompiledSection& s : r->details) {
        for (CompiledItem& it : s.items) {
            if (it.def->kind == ItemKind::Field)
                fields.emplace_back(&s, &it);
        }
    }
    // Fields are ordered by y, then x. Fields at (10,50), (10,20) and (5,80) mm become columns in
    // the order (5,80), (10,20), (10,50). stable_sort keeps section order for exact ties.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second->def->yMm, a.second->def->xMm)
            < std::tie(b.second->def->yMm, b.second->def->xMm);
    });
    for (const auto& [s, it] : fields) {
        it->recordColumn = int(r->recordColumns.size());
        // The column heading is the item's name, or its expression when it has none; alignment is
        // Left unless the item sets one.
        r->recordColumns.push_back({ it->def->name.isEmpty() ? it->def->expression : it->def->name,
            it->def->format, it->def->hasAlign ? it->def->align : HAlign::Left });
        r->recordItems.emplace_back(s, it);
    }

    // Every formula of the definition is bound, used or not: {@x} may be reached from any.
    for (auto it = r->formulas.cbegin(); it != r->formulas.cend(); ++it)
        bindTree(it.value(), r->formulaNames.value(it.key()));

    // Fixed formulas are needed before the vectors below are filled, and before markFixedTrees,
    // which asks about them.
    findFixedFormulas(*r);
    r->formulaTrees.resize(std::size_t(r->formulaSpellings.size()));
    r->formulaFixed.resize(r->formulaTrees.size());
    // Only the first spelling of a name has an index, so the vectors hold one entry per distinct
    // name; a formula with empty text has a null tree and counts as fixed.
    for (auto it = r->formulaIndex.cbegin(); it != r->formulaIndex.cend(); ++it) {
        r->formulaTrees[std::size_t(it.value())] = r->formulas.value(it.key());
        r->formulaFixed[std::size_t(it.value())] = r->fixedFormulas.contains(it.key());
    }
    markFixedTrees(*r);
    // Runs last because the select list is r->columns, which keeps growing while trees are bound.
    buildQuery(*r, selectionTree, sortFields, linkFields);
    // True when any section of the list has a Field, Summary or Subreport item.
    const auto holds = [](const std::vector<CompiledSection>& sections) {
        for (const CompiledSection& s : sections) {
            for (const CompiledItem& ci : s.items) {
                if (ci.def->kind == ItemKind::Field || ci.def->kind == ItemKind::Summary
                    || ci.def->kind == ItemKind::Subreport)
                    return true;
            }
        }
        return false;
    };
    // True when a report or page header and a report or page footer both hold data items, or when
    // some group is marked document. A page header of plain text with a summary in the report
    // footer gives false, unless a group sets it.
    r->document = ((holds(r->reportHeaders) || holds(r->pageHeaders))
                      && (holds(r->reportFooters) || holds(r->pageFooters)))
        || std::any_of(
            def.groups.begin(), def.groups.end(), [](const ReportGroup& g) { return g.document; });
    return r;
}

// Parses, binds and checks one formula text. name is used in error messages and for binding;
// "Seleccion" also gets the Boolean check.
FormulaNodePtr ReportCompiler::parse(const QString& name, const QString& text)
{
    // Blank text means no formula, not an error: callers treat nullptr as absent.
    if (text.trimmed().isEmpty())
        return nullptr;
    FormulaParseResult result = FormulaParser::parse(name, text);
    if (!result.ok())
        throw CompileError {
            QStringLiteral("%1 (informe %2)").arg(result.error.message(), m_report->def->name)
        };
    // A formula of nothing but comments is an empty one.
    if (!result.tree)
        return nullptr;
    // Binding comes before checkTypes: bindTree throws for an unknown table, so checkTypes only
    // sees known tables.
    bindTree(result.tree, name);
    checkTypes(*result.tree, name, text, name == u"Seleccion");
    // Before the formulas' depths are known (the first pass in compile), reach would follow names
    // whose depth is not yet computed; those trees are walked by formulaReach instead.
    if (m_formulasReached)
        reach(*result.tree, 0, name);
    return result.tree;
}

// Only a field needs looking up; any other node already carries its own type.
FormulaType ReportCompiler::staticType(const FormulaNode& n)
{
    if (n.kind() != FormulaNodeKind::Field)
        return n.type();
    // With literal SQL no column types are known, so every field is Unknown.
    if (!m_report->def->data.sql.trimmed().isEmpty())
        return FormulaType::Unknown;
    const DataTable* t = tableOf(n.table());
    // An unknown table, or a column the source cannot type, is Unknown, which no check refuses.
    switch (t ? m_data.columnKind(t->name, n.field().trimmed()) : ColumnKind::Unknown) {
    case ColumnKind::Text:
        return FormulaType::Text;
    case ColumnKind::Number:
        return FormulaType::Number;
    case ColumnKind::Boolean:
        return FormulaType::Boolean;
    case ColumnKind::Date:
        return FormulaType::Date;
    case ColumnKind::Unknown:
        break;
    }
    return FormulaType::Unknown;
}

bool ReportCompiler::isNumber(FormulaType t)
{
    return t == FormulaType::Number || t == FormulaType::Currency;
}

// Throws CompileError at the position of the first node that breaks a rule; Unknown types always
// pass.
void ReportCompiler::checkTypes(
    const FormulaNode& root, const QString& name, const QString& text, bool selection)
{
    // The message gives the formula's name and position within text, plus the report name.
    auto refuse = [&](const FormulaNode& at, const QString& what) {
        throw CompileError {
            QStringLiteral("%1 (informe %2)")
                .arg(FormulaParser::errorAt(name, text, at.position(), what).message(),
                    m_report->def->name)
        };
    };
    if (selection) {
        const FormulaType t = staticType(root);
        // Only a selection whose type is known and not Boolean is refused, such as one that gives
        // a number.
        if (t != FormulaType::Unknown && t != FormulaType::Boolean)
            refuse(root, QStringLiteral("la selección no da Verdadero o Falso"));
    }
    // An explicit stack, so very long operator chains cannot overflow the call stack.
    std::vector<const FormulaNode*> pending { &root };
    while (!pending.empty()) {
        const FormulaNode& n = *pending.back();
        pending.pop_back();
        for (const FormulaNodePtr& c : n.children()) {
            if (c)
                pending.push_back(c.get());
        }
        // A field is only checked for its column's existence, and only without literal SQL; its
        // table was already checked when the tree was bound.
        if (n.kind() == FormulaNodeKind::Field && m_report->def->data.sql.trimmed().isEmpty()) {
            const DataTable* t = tableOf(n.table());
            if (t && !m_data.hasColumn(t->name, n.field().trimmed()))
                refuse(
                    n, QStringLiteral("la tabla %1 no tiene el campo %2").arg(t->name, n.name()));
            continue;
        }
        if (n.kind() == FormulaNodeKind::Array) {
            // A list mixing texts and numbers is refused; Unknown elements count as neither, so
            // [{t.a}, 1] passes when t.a's type is unknown.
            bool texts = false;
            bool numbers = false;
            for (const FormulaNodePtr& c : n.children()) {
                const FormulaType t = c ? staticType(*c) : FormulaType::Unknown;
                texts = texts || t == FormulaType::Text;
                numbers = numbers || isNumber(t);
            }
            if (texts && numbers)
                refuse(n, QStringLiteral("la lista mezcla textos y números"));
            continue;
        }
        if (n.kind() != FormulaNodeKind::Binary
            || !(isComparison(n.op()) || n.op() == FormulaOp::In))
            continue;
        const FormulaNode& left = *n.child(0);
        const FormulaNode& right = *n.child(1);
        std::vector<const FormulaNode*> others { &right };
        // For In with a list on the right, the left side is compared with each element; with a
        // constant on the right, with that constant.
        if (n.op() == FormulaOp::In && right.kind() != FormulaNodeKind::Constant) {
            others = {};
            for (const FormulaNodePtr& c : right.children()) {
                if (c)
                    others.push_back(c.get());
            }
        }
        const FormulaType lt = staticType(left);
        for (const FormulaNode* other : others) {
            const FormulaType rt = staticType(*other);
            if (!(lt == FormulaType::Text && isNumber(rt))
                && !(isNumber(lt) && rt == FormulaType::Text))
                continue;
            // A quoted number against a number column is read as a number.
            const FormulaNode& textSide = lt == FormulaType::Text ? left : *other;
            // The number test reads the quoted constant: {t.qty} = "12" passes, while a quoted
            // text that does not read as a number is refused.
            if (textSide.kind() == FormulaNodeKind::Constant
                && FormulaText::numberFromText(textSide.constant().toString()))
                continue;
            refuse(n, QStringLiteral("no se puede comparar un texto con un número"));
        }
    }
}

// Safe on a null tree. Field slots are shared for the whole report, so the same column is fetched
// once however many trees name it.
void ReportCompiler::bindTree(const FormulaNodePtr& tree, const QString& name)
{
    if (!tree)
        return;
    std::vector<const FormulaNode*> fields;
    collectFields(*tree, fields);
    for (const FormulaNode* f : fields) {
        const QString key = fieldKey(f->table(), f->field());
        auto found = m_report->slotByKey.constFind(key);
        // First use: the slot is the next index in r->columns, and the first spelling seen is the
        // one stored, trimmed, as "table.field".
        if (found == m_report->slotByKey.constEnd()) {
            if (m_report->def->data.sql.trimmed().isEmpty())
                checkTable(f, name);
            const int slot = int(m_report->columns.size());
            m_report->columns << f->table().trimmed() + u'.' + f->field().trimmed();
            found = m_report->slotByKey.insert(key, slot);
        }
        f->setSlot(found.value());
    }
    std::vector<const FormulaNode*> references;
    collectFormulaRefs(*tree, references);
    for (const FormulaNode* f : references)
        f->setSlot(m_report->formulaIndex.value(f->name().toLower(), -1));
    std::vector<const FormulaNode*> summaries;
    collectSummaries(*tree, summaries);
    for (const FormulaNode* s : summaries) {
        // Each summary node is recorded once, so binding a tree again adds no second accumulator.
        if (m_report->summaryByNode.contains(s))
            continue;
        SummarySpec spec;
        switch (s->function()) {
        case FormulaFunction::Count:
        // DistinctCount becomes the same Count spec as Count; any function not listed here is
        // accumulated as a Sum.
        case FormulaFunction::DistinctCount:
            spec.function = SummaryFunction::Count;
            break;
        case FormulaFunction::Average:
            spec.function = SummaryFunction::Average;
            break;
        case FormulaFunction::Minimum:
            spec.function = SummaryFunction::Minimum;
            break;
        case FormulaFunction::Maximum:
            spec.function = SummaryFunction::Maximum;
            break;
        default:
            spec.function = SummaryFunction::Sum;
            break;
        }
        spec.expr = s->childPtr(0);
        // Level -1 means the whole report; before the groups are compiled every lookup gives -1,
        // which compile corrects afterwards.
        spec.level = s->child(1) ? groupLevelOf(*s->child(1)) : -1;
        spec.name = name;
        m_report->summaryByNode.insert(s, int(m_report->summaries.size()));
        m_report->summaries.push_back(spec);
    }
}

int ReportCompiler::groupLevelOf(const FormulaNode& node) const
{
    // A group is matched by its key's printed text, ignoring case; the first matching group wins,
    // and -1 means none.
    const QString text = node.toText();
    for (std::size_t i = 0; i < m_report->groups.size(); ++i) {
        const FormulaNodePtr& key = m_report->groups[i].key;
        if (key && key->toText().compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Returns how many levels the tree spans from level down, itself included: a single node gives 1,
// a node with one child gives 2. Throws once any node lies past MaxFormulaDepth.
int ReportCompiler::reach(const FormulaNode& tree, int level, const QString& name)
{
    // Levels as depth() counts them: the left operand of an operator that is an operator too is
    // on its level.
    struct Pending
    {
        const FormulaNode* node;
        int level;
    };
    std::vector<Pending> pending { { &tree, level } };
    int deepest = level;
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        if (p.level > MaxFormulaDepth)
            tooComplex(name);
        int bottom = p.level;
        // A {@name} reaches as far down as its formula does, counted from the next level: a
        // formula of depth 3 named at level L goes down to L+3.
        if (p.node->kind() == FormulaNodeKind::FormulaRef)
            bottom += formulaReach(p.node->name().toLower(), p.level + 1, name);
        deepest = std::max(deepest, bottom);
        const auto& children = p.node->children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const FormulaNode* c = children[i].get();
            if (!c)
                continue;
            // onParentLevel decides which children stay on their parent's level and which go one
            // deeper.
            pending.push_back({ c, onParentLevel(p.node->kind(), i, *c) ? p.level : p.level + 1 });
        }
    }
    // Converts the deepest absolute level back into a count relative to level.
    return deepest - level + 1;
}

// Memoised in m_reach as a relative depth. m_reaching marks the formulas being walked: a formula
// that names itself, directly or through others, counts 0 the second time, so a cycle ends the
// walk.
int ReportCompiler::formulaReach(const QString& key, int level, const QString& name)
{
    auto known = m_reach.constFind(key);
    if (known == m_reach.constEnd()) {
        const FormulaNodePtr tree = m_report->formulas.value(key);
        if (!tree || m_reaching.contains(key))
            return 0;
        m_reaching.insert(key);
        const int depth = reach(*tree, level, name);
        m_reaching.remove(key);
        known = m_reach.insert(key, depth);
    }
    // Reached before from nearer the top: from here its deepest level may be past the limit.
    if (level + known.value() - 1 > MaxFormulaDepth)
        tooComplex(name);
    return known.value();
}

void ReportCompiler::tooComplex(const QString& name) const
{
    throw CompileError { QStringLiteral("Error en la fórmula «%1»: Fórmula demasiado "
                                        "compleja (informe %2)")
                             .arg(name, m_report->def->name) };
}

// Throws when the field's table is neither a table name nor an alias of the report.
void ReportCompiler::checkTable(const FormulaNode* f, const QString& formula)
{
    if (tableOf(f->table()))
        return;
    throw CompileError { QStringLiteral("La fórmula «%1» usa el campo %2, y el informe %3 no "
                                        "tiene la tabla %4")
                             .arg(formula, f->name(), m_report->def->name, f->table()) };
}

const DataTable* ReportCompiler::tableOf(const QString& name) const
{
    // Matches a trimmed name against alias or name, ignoring case; the first table in declaration
    // order wins.
    for (const DataTable& t : m_report->def->data.tables) {
        if (t.alias.compare(name.trimmed(), Qt::CaseInsensitive) == 0
            || t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

int ReportCompiler::fontOf(const ReportItem& item, QRgb* color, HAlign* align) const
{
    // An item's own style, then the style named "default", then built-ins: a default FontSpec,
    // opaque black (0xff000000) and Left.
    const ReportStyle* style = m_report->def->style(item.style);
    if (!style)
        style = m_report->def->style(QStringLiteral("default"));
    FontSpec font = item.hasFont ? item.font : (style ? style->font : FontSpec());
    // Resources carry the family that prints, so saved reports need no definition.
    font.family = m_fonts.family(font.family);
    *color = item.hasColor ? item.color.rgba() : (style ? style->color.rgba() : 0xff000000);
    *align = item.hasAlign ? item.align : (style ? style->align : HAlign::Left);
    // What is returned is the index that addFont gives; items store this index, not the font.
    return m_resources.addFont(font);
}

CompiledSection ReportCompiler::section(const ReportSection& s, const QString& sectionName)
{
    // Compiles one section and its items; sectionName is used only when the section has no name of
    // its own.
    CompiledSection cs;
    cs.def = &s;
    cs.name = s.name.isEmpty() ? sectionName : s.name;
    cs.suppress = parse(cs.name + QStringLiteral(" suppress"), s.suppress);
    cs.newPageBefore = parse(cs.name + QStringLiteral(" newPageBefore"), s.newPageBefore);
    cs.newPageAfter = parse(cs.name + QStringLiteral(" newPageAfter"), s.newPageAfter);
    int index = 0;
    for (const ReportItem& item : s.items) {
        ++index;
        CompiledItem ci;
        ci.def = &item;
        // Names formulas as "section/item", with a 1-based position for unnamed items, for example
        // "Detalle/3".
        ci.formulaName = QStringLiteral("%1/%2").arg(
            cs.name, item.name.isEmpty() ? QString::number(index) : item.name);
        ci.suppress = parse(ci.formulaName + QStringLiteral(" suppress"), item.suppress);
        HAlign align = HAlign::Left;
        ci.font = fontOf(item, &ci.color, &align);
        ci.flags = alignFlags(align, item.valign);
        // Lines and boxes take only their own colour, or black, never a style's.
        if (item.kind == ItemKind::Line || item.kind == ItemKind::Box)
            ci.color = item.hasColor ? item.color.rgba() : 0xff000000;
        if (!item.expression.isEmpty()) {
            ci.expr = parse(ci.formulaName, item.expression);
            if (ci.expr) {
                QSet<QString> path;
                QHash<QString, FormulaNodePtr> done;
                // path guards against formula cycles and done caches each formula's result, both
                // for this one expression.
                ci.pageCountExpr = pageCountTree(ci.expr, path, done);
            }
        }
        if (item.kind == ItemKind::Summary) {
            // A summary item gets its level from its scope by group name; an empty scope means the
            // whole report, and an unknown one is refused.
            ci.level = item.scope.isEmpty() ? -1 : m_report->def->groupIndex(item.scope);
            if (!item.scope.isEmpty() && ci.level < 0)
                throw CompileError { QStringLiteral("El resumen «%1» nombra el grupo "
                                                    "desconocido «%2»")
                                         .arg(ci.formulaName, item.scope) };
            ci.summary = int(m_report->summaries.size());
            // Section summaries get a new spec even when their expression matches another; they
            // are not in summaryByNode.
            m_report->summaries.push_back({ item.function, ci.expr, ci.level, ci.formulaName });
        }
        if (item.kind == ItemKind::Image && !item.file.isEmpty()) {
            const QString base = QFileInfo(m_report->def->fileName).absolutePath();
            // A relative image path is taken from the report file's folder.
            const QString path
                = QFileInfo(item.file).isAbsolute() ? item.file : base + u'/' + item.file;
            QString porque;
            const std::optional<QByteArray> bytes = ArchivoImagen::lee(path, &porque);
            const QImage img = bytes ? QImage::fromData(*bytes) : QImage();
            // An absent file is logged as not found. Bytes that do not decode, or a read failure
            // on an existing file, are logged as omitted with the reason; in both cases the item
            // has no image.
            if (!bytes && !QFileInfo::exists(path))
                m_log << QStringLiteral("Imagen no encontrada: %1").arg(path);
            else if (img.isNull())
                m_log << QStringLiteral("Imagen omitida: %1 (%2)")
                             .arg(path,
                                 bytes ? QStringLiteral("no es una imagen que se pueda leer")
                                       : porque);
            else
                ci.image = m_resources.addImage(img);
        }
        if (item.kind == ItemKind::Subreport)
            compileSubreport(ci);
        // A section is marked as soon as one of its items is the Continued special field.
        cs.marksContinuation
            |= item.kind == ItemKind::Special && item.special == SpecialField::Continued;
        cs.snaps |= item.snap != SnapRight::None;
        cs.items.push_back(std::move(ci));
    }
    return cs;
}

// Fixed means a value that does not change with the record or page. Each name moves from unseen to
// 1 (being walked), then 2 or 3. A name met again while at 1 counts as not fixed, so in a cycle @a
// → @b → @a, b ends up variable, and so does a.
void ReportCompiler::findFixedFormulas(CompiledReport& r)
{
    QHash<QString, int> state; // 1 in progress, 2 fixed, 3 variable
    std::function<bool(const QString&)> fixed;
    fixed = [&](const QString& name) -> bool {
        const int s = state.value(name);
        if (s == 1 || s == 3)
            return false;
        if (s == 2)
            return true;
        state.insert(name, 1);
        const auto tree = r.formulas.constFind(name);
        const bool result
            = tree != r.formulas.constEnd() && (!tree.value() || isFixedTree(*tree.value(), fixed));
        state.insert(name, result ? 2 : 3);
        return result;
    };
    for (auto it = r.formulas.cbegin(); it != r.formulas.cend(); ++it) {
        if (fixed(it.key()))
            r.fixedFormulas.insert(it.key());
    }
}

// Fixed when no node varies by record or page and every {@name} it uses is fixed, as told by
// fixedFormula.
bool ReportCompiler::isFixedTree(
    const FormulaNode& n, const std::function<bool(const QString&)>& fixedFormula)
{
    return !anyFormulaNode(n, [&fixedFormula](const FormulaNode& m) {
        if (m.variesByRecordOrPage())
            return true;
        return m.kind() == FormulaNodeKind::FormulaRef && !fixedFormula(m.name().toLower());
    });
}

void ReportCompiler::markFixedTrees(CompiledReport& r)
{
    const std::function<bool(const QString&)> fixed
        = [&r](const QString& name) { return r.fixedFormulas.contains(name); };
    // Each fixed tree gets the next number from r.fixedTrees; any other keeps whatever index it
    // had before.
    const auto mark = [&](const FormulaNodePtr& tree, int& index) {
        if (tree && isFixedTree(*tree, fixed))
            index = r.fixedTrees++;
    };
    const auto sections = [&](std::vector<CompiledSection>& list) {
        for (CompiledSection& s : list) {
            mark(s.suppress, s.fixedSuppress);
            for (CompiledItem& it : s.items) {
                mark(it.suppress, it.fixedSuppress);
                // Only field expressions are numbered, and not those that read the total page
                // count.
                if (it.def->kind == ItemKind::Field && !it.pageCountExpr)
                    mark(it.expr, it.fixedExpr);
            }
        }
    };
    sections(r.reportHeaders);
    sections(r.pageHeaders);
    sections(r.details);
    sections(r.pageFooters);
    sections(r.reportFooters);
    // Numbers follow this order: report headers, page headers, details, page footers, report
    // footers, then each group's headers and footers.
    for (CompiledGroup& g : r.groups) {
        sections(g.headers);
        sections(g.footers);
    }
}

// Returns the part of the tree that reads TotalPageCount, with each {@name} on the way replaced by
// its formula's rewritten tree, or nullptr when nothing reads it. Untouched subtrees are shared,
// not copied.
FormulaNodePtr ReportCompiler::pageCountTree(
    const FormulaNodePtr& node, QSet<QString>& path, QHash<QString, FormulaNodePtr>& done) const
{
    if (!node)
        return nullptr;
    if (node->kind() == FormulaNodeKind::Call
        && node->function() == FormulaFunction::TotalPageCount)
        return node;
    if (node->kind() == FormulaNodeKind::FormulaRef) {
        const QString key = node->name().toLower();
        const auto found = done.constFind(key);
        if (found != done.constEnd())
            return found.value();
        // A formula already on the current path is a cycle and reads nothing from here.
        if (path.contains(key))
            return nullptr;
        path.insert(key);
        const FormulaNodePtr tree = pageCountTree(m_report->formulas.value(key), path, done);
        path.remove(key);
        done.insert(key, tree);
        return tree;
    }
    if (node->kind() == FormulaNodeKind::Binary) {
        // A chain of operators is rewritten in a loop, from its first operand out.
        std::vector<const FormulaNode*> chain;
        // operatorChain gives the chain's innermost first operand and collects its links, so a
        // long chain such as a + b + c + ... is rebuilt without deep recursion.
        FormulaNodePtr tree = pageCountTree(operatorChain(*node, chain), path, done);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const FormulaNode& link = **it;
            FormulaNodePtr right = pageCountTree(link.childPtr(1), path, done);
            // A link is rebuilt only when one side reads the count; the other side keeps its
            // original subtree.
            if (tree || right)
                tree = link.withChildren({ tree ? std::move(tree) : link.childPtr(0),
                    right ? std::move(right) : link.childPtr(1) });
        }
        return tree;
    }
    std::vector<FormulaNodePtr> children;
    children.reserve(node->children().size());
    bool reads = false;
    for (const FormulaNodePtr& child : node->children()) {
        FormulaNodePtr tree = pageCountTree(child, path, done);
        reads |= tree != nullptr;
        children.push_back(tree ? std::move(tree) : child);
    }
    // Nodes that are not operators are rebuilt only when some child reads the count.
    return reads ? node->withChildren(std::move(children)) : nullptr;
}

void ReportCompiler::compileSubreport(CompiledItem& ci)
{
    const ReportDefinition* subDef = m_report->def->subreport(ci.def->subreport);
    if (!subDef)
        throw CompileError { QStringLiteral("El informe %1 no tiene el subinforme «%2»")
                                 .arg(m_report->def->name, ci.def->subreport) };
    QStringList subFields;
    std::vector<FormulaNodePtr> mainSides;
    for (const QString& link : ci.def->links) {
        // A link "main = sub" splits at its first '='. The left side is parsed as a formula of the
        // main report, and the right is a field of the sub-report that compile() turns into a
        // WHERE condition.
        const int eq = int(link.indexOf(u'='));
        mainSides.push_back(parse(ci.formulaName + QStringLiteral(" vínculo"), link.left(eq)));
        subFields << link.mid(eq + 1).trimmed();
    }
    std::optional<QString> selection;
    // No break: with several entries for one sub-report, the last one wins.
    for (const auto& s : m_options.subreportSelections) {
        if (s.name.compare(subDef->name, Qt::CaseInsensitive) == 0)
            selection = s.selection;
    }
    CompiledReport* outer = m_report;
    // The nested compile() clears and fills m_reach and m_report for itself, so the main report's
    // are saved here and put back after.
    QHash<QString, int> outerReach = std::move(m_reach);
    m_formulasReached = false;
    // A non-zero depth stops the caller's formula overrides from reaching the sub-report.
    ++m_depth;
    auto sub = compile(*subDef, selection, {}, subFields);
    --m_depth;
    m_report = outer;
    m_reach = std::move(outerReach);
    m_formulasReached = true;
    // ci.sub stays valid because the CompiledReport itself is owned by r->subs and never moves.
    ci.sub = sub.get();
    ci.linkValues = std::move(mainSides);
    m_report->subs.push_back(std::move(sub));
}

// Fills r.query with SQL, parameters and column list, and the parts it cannot express in SQL:
// r.localOrder for sorting and r.residual for the selection.
void ReportCompiler::buildQuery(CompiledReport& r, const FormulaNodePtr& selection,
    const QStringList& sortFields, const QStringList& linkFields)
{
    const ReportDefinition& def = *r.def;
    const SqlDialect dialect = m_data.dialect();
    r.literalSql = !def.data.sql.trimmed().isEmpty();
    const ColumnResolver resolve
        = [&](const QString& table, const QString& field) -> std::optional<SqlColumn> {
        // With literal SQL the user's query is a derived table q, and any field becomes q.field
        // with an unknown kind.
        if (r.literalSql)
            return SqlColumn { QStringLiteral("q.") + quoteIdentifier(field.trimmed(), dialect),
                ColumnKind::Unknown };
        const DataTable* t = tableOf(table);
        if (!t)
            return std::nullopt;
        return SqlColumn { quoteIdentifier(t->alias, dialect) + u'.'
                + quoteIdentifier(field.trimmed(), dialect),
            m_data.columnKind(t->name, field.trimmed()) };
    };

    QString from;
    if (r.literalSql) {
        from = QStringLiteral("(") + def.data.sql + QStringLiteral(") q");
    } else {
        for (const DataTable& t : def.data.tables) {
            const QString named = t.alias.compare(t.name, Qt::CaseInsensitive) == 0
                ? quoteIdentifier(t.name, dialect)
                : quoteIdentifier(t.name, dialect) + u' ' + quoteIdentifier(t.alias, dialect);
            // In declaration order, a table with no join starts the FROM text and each joined
            // table is appended. Clientes, then Pedidos with alias p joined Left on "p.cliente =
            // Clientes.id", gives "Clientes LEFT JOIN Pedidos p ON p.cliente = Clientes.id".
            if (t.join == JoinKind::None)
                from = named;
            else
                from += (t.join == JoinKind::Left ? QStringLiteral(" LEFT JOIN ")
                                                  : QStringLiteral(" INNER JOIN "))
                    + named + QStringLiteral(" ON ") + t.on;
        }
    }

    QStringList groupKeys;
    for (const CompiledGroup& g : r.groups)
        groupKeys << (g.def->descending ? u'-' : u'+') + g.def->expression;
    QStringList sorts = sortFields;
    if (sorts.isEmpty()) {
        for (const SortField& s : def.sort)
            sorts << (s.descending ? u'-' : u'+') + s.expression;
    }
    const OrderPlan order = SelectionPlanner::orderBy(groupKeys, sorts, dialect, resolve);
    if (!order.unresolved.isEmpty()) {
        // A key the database cannot order by (a formula): the rows are ordered here, by
        // every key in turn. Parsed before the select list, whose fields they may add.
        for (const QString& key : groupKeys + sorts) {
            const QString text = key.trimmed();
            if (text.isEmpty())
                continue;
            const bool descending = text.startsWith(u'-');
            const QString expr
                = text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text;
            if (FormulaNodePtr tree = parse(QStringLiteral("Orden"), expr))
                r.localOrder.emplace_back(tree, descending);
        }
        m_log << QStringLiteral("Orden hecho en el informe %1 (la base no puede dar: %2)")
                     .arg(def.name, order.unresolved.join(QStringLiteral(", ")));
    }

    QStringList select;
    if (r.literalSql) {
        select << QStringLiteral("q.*");
    } else {
        for (const QString& c : std::as_const(r.columns)) {
            const int dot = int(c.indexOf(u'.'));
            // Every slot's table passed checkTable when bound, so resolve finds a column here.
            select << resolve(c.left(dot), c.mid(dot + 1))->expression;
        }
        if (select.isEmpty())
            select << QStringLiteral("1");
        r.query.columns = r.columns;
    }

    // The planner splits the selection into a WHERE text with its parameters and a residual the
    // report evaluates on each fetched row.
    SelectionPlan plan = SelectionPlanner::plan(selection, dialect, resolve, nullptr);
    r.residual = plan.residual;
    if (r.residual)
        m_log << QStringLiteral("Selección evaluada en el informe %1: %2")
                     .arg(def.name, r.residual->toText());
    QStringList where;
    if (!plan.where.isEmpty())
        where << QStringLiteral("(") + plan.where + QStringLiteral(")");
    r.query.parameters = plan.parameters;
    // Sub-report links: one "= ?" per link, bound with the main record's values each time.
    for (const QString& link : linkFields) {
        FormulaParseResult f = FormulaParser::parse(QStringLiteral("vínculo"), link);
        // A link must be one plain field of the sub-report, such as {Pedidos.cliente}.
        if (!f.ok() || !f.tree || f.tree->kind() != FormulaNodeKind::Field)
            throw CompileError { QStringLiteral("Vínculo de subinforme no válido: %1").arg(link) };
        const auto column = resolve(f.tree->table(), f.tree->field());
        if (!column)
            throw CompileError {
                QStringLiteral("Vínculo de subinforme con tabla desconocida: %1").arg(link)
            };
        where << column->expression + QStringLiteral(" = ?");
    }

    r.query.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        r.query.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!order.clause.isEmpty())
        r.query.sql += QStringLiteral(" ORDER BY ") + order.clause;
}
