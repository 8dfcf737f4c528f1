/*
 * Builds a LookupTreeModel with agregar(parent key, key, text) and checks the hierarchy through
 * both the Qt model interface (rowCount, index, parent, data) and the node-number helpers (count,
 * padre, hijos, prefijoMasLargo), along with the checkbox signal. Nodes are numbered from 0 in the
 * order added, and an empty parent key makes a top-level node.
 */
#include "lookup/LookupTreeModel.h"

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"

TEST(LookupTreeModel, nodes_hang_by_key_in_the_order_they_were_added_once_each)
{
    LookupTreeModel model;
    model.agregar(QString(), QStringLiteral("A"), QStringLiteral("Consulta..."));
    model.agregar(QStringLiteral("A"), QStringLiteral("A01"), QStringLiteral("01 - Herr"));
    model.agregar(QStringLiteral("A"), QStringLiteral("A02"), QStringLiteral("02 - Pint"));
    model.agregar(QStringLiteral("A01"), QStringLiteral("A0101"), QStringLiteral("0101 - Man"));

    ASSERT_EQ(model.count(), 4);
    EXPECT_EQ(model.rowCount(), 1);
    const QModelIndex raiz = model.index(0, 0);
    EXPECT_EQ(model.rowCount(raiz), 2);
    const QModelIndex herr = model.index(0, 0, raiz);
    EXPECT_EQ(herr.data().toString(), QStringLiteral("01 - Herr"));
    EXPECT_EQ(model.index(0, 0, herr).data().toString(), QStringLiteral("0101 - Man"));
    EXPECT_EQ(model.parent(model.index(0, 0, herr)), herr);
    // Node 3 is A0101, whose parent A01 is node 1.
    EXPECT_EQ(model.padre(3), 1);
    // Children come in the order they were added: A01 then A02.
    EXPECT_EQ(model.hijos(0), (std::vector<int> { 1, 2 }));

    // A repeated key or a missing parent adds nothing.
    auto error = [&](const char* padre, const char* clave) {
        try {
            model.agregar(QLatin1String(padre), QLatin1String(clave), QStringLiteral("x"));
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };

    EXPECT_EQ(error("A", "A01"), 35602);
    EXPECT_EQ(error("A99", "A9901"), 35601);
    // Neither failed call added a node.
    EXPECT_EQ(model.count(), 4);
}

TEST(LookupTreeModel, the_longest_key_prefix_wins_and_the_earlier_on_a_tie)
{
    LookupTreeModel model;
    model.agregar(QString(), QStringLiteral("A"), QStringLiteral("Consulta..."));
    model.agregar(QStringLiteral("A"), QStringLiteral("A01"), QStringLiteral("01"));
    // "a01" is accepted beside "A01", so agregar tells keys apart by case.
    model.agregar(QStringLiteral("A"), QStringLiteral("a01"), QStringLiteral("01 otra"));
    model.agregar(QStringLiteral("A01"), QStringLiteral("A0101"), QStringLiteral("0101"));

    // A0101 (node 3) is the longest prefix. For A0102 the test expects A01 (node 1), added before
    // a01. A0305 matches only A (node 0), and B matches nothing (-1).
    EXPECT_EQ(model.prefijoMasLargo(QStringLiteral("A010101")), 3);
    EXPECT_EQ(model.prefijoMasLargo(QStringLiteral("A0102")), 1);
    EXPECT_EQ(model.prefijoMasLargo(QStringLiteral("A0305")), 0);
    EXPECT_EQ(model.prefijoMasLargo(QStringLiteral("B")), -1);
}

TEST(LookupTreeModel, a_check_from_the_view_is_reported_once)
{
    LookupTreeModel model;
    model.setCheckBoxes(true);
    model.agregar(QString(), QStringLiteral("A"), QStringLiteral("Consulta..."));
    QList<int> marcados;
    QObject::connect(
        &model, &LookupTreeModel::nodeChecked, &model, [&](int node) { marcados.append(node); });

    // A check through setData, as from a view, emits nodeChecked; the later setChecked call emits
    // nothing, so exactly one node is recorded.
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    model.setChecked(0, false);

    EXPECT_EQ(marcados, QList<int> { 0 });
    // setChecked still changes the stored state even though it sends no signal.
    EXPECT_FALSE(model.checked(0));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
}
