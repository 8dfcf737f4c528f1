/*
 * Checks how ImpresionPrecios::armaTrabajo turns the price-printing window's state
 * (EstadoImpresion) into a print job: the record selection, the sort fields, the report formula
 * list, the report name and the header formulas. ventas() and compras() build the window as it
 * loads in each mode, and formulas() pads an expected formula list to its sixteen entries. arma()
 * calls armaTrabajo with a fixed company name and user. Each test changes one group of options and
 * compares the exact strings produced. The last test covers the static helpers NumeroFormula,
 * DescripcionCondicion and PorcentajeCondicion.
 */
#include "pricelists/ImpresionPrecios.h"

#include <gtest/gtest.h>

namespace {

// The window as it loads in sales mode: sort on the article code, no grouping, cost and class 1
// ticked, no other option.
EstadoImpresion ventas()
{
    // The defaults leave chkIncluirEnCero off, so the plain selection carries a non-zero price
    // clause for the ticked boxes.
    EstadoImpresion e;
    // Nine price boxes: index 0 is the cost and 1 to 8 are the classes. Only indexes 0 and 1 get
    // Value 1.
    for (int i = 0; i <= 8; ++i)
        e.ChkFiltro << CasillaPrecio { i <= 1 ? 1 : 0, QString::number(i),
            i == 0 ? QStringLiteral("Costo") : QStringLiteral("Clase %1").arg(i) };
    // The first sort option is selected, so CamposOrden becomes "+{v_ma_articulos.idarticulo}".
    e.OptOrden << OpcionOrden { true, QStringLiteral("{v_ma_articulos.idarticulo}") }
               << OpcionOrden { false, QStringLiteral("{v_ma_articulos.descripcion}") };
    // Only the fourth grouping option is ticked, which picks the plain RP_ListaPrecios report.
    e.OptGROUP = { false, false, false, true };
    return e;
}

// Same window in purchase mode, with list type "C" where sales selections test for 'V'.
EstadoImpresion compras()
{
    EstadoImpresion e = ventas();
    e.ModoCompras = true;
    e.TipoLista = QStringLiteral("C");
    return e;
}

// Empty strings fill the list up to the sixteen entries that the job's formula list holds in these
// cases.
QStringList formulas(const QStringList& entries)
{
    QStringList out = entries;
    while (out.size() < 16)
        out << QString();
    return out;
}

ImpresionPrecios::Resultado arma(const EstadoImpresion& e)
{
    // The fixed user string reappears in the cost-analysis selection as the work table's user
    // filter.
    return ImpresionPrecios::armaTrabajo(e, QStringLiteral("Casa Demo"), QStringLiteral("ana/PC1"));
}

TEST(ImpresionPrecios, worked_example_of_a_plain_sales_list)
{
    const auto r = arma(ventas());

    ASSERT_TRUE(r.ok);
    const TrabajoImpresion& t = r.trabajo;
    // Cost and class 1 are ticked, so a row is kept only if its cost or its first price is
    // non-zero.
    EXPECT_EQ(t.Seleccion,
        QStringLiteral(" {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False "
                       "AND ({V_MA_PRECIOS.COSTO}<>0 OR  {V_MA_PRECIOS.PRECIO1}<>0 ) "));
    EXPECT_EQ(t.CamposOrden, QStringList { QStringLiteral("+{v_ma_articulos.idarticulo}") });
    // Only the class-1 caption is filled in. The cost is not among Precio1 to Precio8, and no
    // condition is chosen, so the condition description is empty.
    EXPECT_EQ(t.ListaFormulasReporte,
        formulas({ QStringLiteral("Precio1='Clase 1'"), QStringLiteral("Precio2=''"),
            QStringLiteral("Precio3=''"), QStringLiteral("Precio4=''"),
            QStringLiteral("Precio5=''"), QStringLiteral("Precio6=''"),
            QStringLiteral("Precio7=''"), QStringLiteral("Precio8=''"),
            QStringLiteral("Cond_Cpra_Vta_Descripcion=''"), QStringLiteral("ConStock=0"),
            QStringLiteral("IncluirMargen=0"), QStringLiteral("MargenResumido=0") }));
    EXPECT_EQ(t.NombreReporte, QStringLiteral("RP_ListaPrecios"));
    // Formula5 lists the hidden columns. Boxes 2 to 8 are unticked, so only the cost (0) and class
    // 1 columns stay visible.
    EXPECT_EQ((QStringList { t.Formula1, t.Formula2, t.Formula3, t.Formula4, t.Formula5 }),
        (QStringList { "Nombreempresa = 'Casa Demo'", "", "", "",
            "OcultarColumnas = '2 - 3 - 4 - 5 - 6 - 7 - 8 - '" }));
    EXPECT_FALSE(t.Etiquetas);
}

TEST(ImpresionPrecios, report_name_by_mode_grouping_and_selective_box)
{
    // Each row gives the mode, the retail flag, the selective box and the index of the one ticked
    // grouping option, plus the expected report name.
    const struct
    {
        bool compras;
        bool retail;
        int selectivo;
        int grupo;
        const char* nombre;
    } cases[] = {
        { false, false, 0, 0, "RP_ListaPreciosRubro" },
        { false, false, 0, 1, "RP_ListaPreciosFamilia" },
        { false, false, 0, 2, "RP_ListaPreciosProveedor" },
        { false, false, 0, 3, "RP_ListaPrecios" },
        { false, false, 1, 0, "RP_ListaPreciosRubro_Sel" },
        { false, false, 1, 3, "RP_ListaPrecios_Sel" },
        { true, false, 0, 2, "RP_ListaPreciosProveedor" },
        // A retail business buys on its own lists, selective or not.
        { true, true, 1, 0, "RP_ListaPreciosDescRecPNRubro" },
        { true, true, 0, 1, "RP_ListaPreciosDescRecPNFamilia" },
        { true, true, 0, 2, "RP_ListaPreciosDescRecPNProveedor" },
        { true, true, 0, 3, "RP_ListaPreciosDescRecPN" },
    };
    for (const auto& c : cases) {
        EstadoImpresion e = c.compras ? compras() : ventas();
        e.UsaRetail = c.retail;
        e.ChkSelectivo = c.selectivo;
        // Exactly one grouping option is ticked, matching the row's index.
        e.OptGROUP = { c.grupo == 0, c.grupo == 1, c.grupo == 2, c.grupo == 3 };

        const auto r = arma(e);

        EXPECT_EQ(r.trabajo.NombreReporte, QString::fromLatin1(c.nombre));
        const bool margen
            = r.trabajo.ListaFormulasReporte.contains(QStringLiteral("IncluirMargen=0"));
        // The margin formula is passed in every case except purchase mode in a retail business.
        EXPECT_EQ(margen, !(c.compras && c.retail)) << c.nombre;
    }
}

TEST(ImpresionPrecios, no_grouping_leaves_the_name_empty_unless_labels_replace_it)
{
    EstadoImpresion e = ventas();
    // With no grouping option ticked there is no report to choose, so the result flags
    // sinAgrupamiento.
    e.OptGROUP = { false, false, false, false };

    const auto sinNombre = arma(e);
    e.ChkEtiquetas = 1;
    const auto etiquetas = arma(e);

    EXPECT_TRUE(sinNombre.sinAgrupamiento);
    EXPECT_EQ(sinNombre.trabajo.NombreReporte, QString());
    // The labels report name is set even without grouping.
    EXPECT_EQ(etiquetas.trabajo.NombreReporte, QStringLiteral("MA_PRE2"));
}

TEST(ImpresionPrecios, cost_analysis_in_purchase_mode)
{
    EstadoImpresion e = compras();
    // Cost analysis drops the list range and the warehouse even though both are filled in, and the
    // warehouse description counts it as found. The section criterion is still kept.
    e.chkAnalisisCostos = 1;
    e.ListaDesde = QStringLiteral("20");
    e.RubroDesde = QStringLiteral("1");
    e.Deposito = QStringLiteral("1");
    e.lblDescDep = QStringLiteral("Depósito Central");

    const auto r = arma(e);

    ASSERT_TRUE(r.ok);
    // No list criteria, list type, warehouse, zero-price or purchase-suspension condition.
    for (const char* ausente : { "IdLista", "TIPOLISTA", "DEPOSITO", "<>0", "SUSPENDIDOC" })
        EXPECT_FALSE(r.trabajo.Seleccion.contains(QLatin1String(ausente))) << ausente;
    EXPECT_TRUE(r.trabajo.Seleccion.contains(QStringLiteral("{v_ma_articulos.idrubro}")));
    // The selection ends with a filter on the work table's user column, so only this user's rows
    // are read.
    EXPECT_TRUE(r.trabajo.Seleccion.endsWith(QStringLiteral(
        " {v_ma_articulos.SUSPENDIDO} = False and {aux_analisiscostos.usuario}='ana/PC1'")));
    EXPECT_EQ(r.trabajo.NombreReporte, QStringLiteral("RP_LISTAPRECIOSAC"));
    EXPECT_TRUE(r.trabajo.AnalisisCostos);
    // By code: the work table's own column, which its index gives in order.
    EXPECT_EQ(
        r.trabajo.CamposOrden, QStringList { QStringLiteral("+{AUX_ANALISISCOSTOS.IDARTICULO}") });
    for (const char* ausente : { "Margen", "Cond_Cpra_Vta" })
        EXPECT_FALSE(r.trabajo.ListaFormulasReporte.join(u'|').contains(QLatin1String(ausente)));
}

TEST(ImpresionPrecios, offers_by_their_dates)
{
    const struct
    {
        const char* desde;
        const char* hasta;
        bool analisis;
        const char* seleccion;
    } cases[] = {
        { "01/03/2024", "", false,
            " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_precios.FhOfertaDesde} = Date(2024,03,01)"
            " AND  {v_ma_articulos.SUSPENDIDO} = False" },
        { "", "31/03/2024", false,
            " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_precios.FhOfertaHasta} = Date(2024,03,31)"
            " AND  {v_ma_articulos.SUSPENDIDO} = False" },
        { "01/03/2024", "31/03/2024", false,
            " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND ( {v_ma_precios.FhOfertaDesde} >= "
            "Date(2024,03,01)"
            " AND  {v_ma_precios.FhOfertaHasta} <= Date(2024,03,31)) AND  "
            "{v_ma_articulos.SUSPENDIDO} = False" },
        // No dates: the articles that have an offer period.
        { "", "", false,
            " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND ( Not IsNull({v_ma_precios.FhOfertaDesde})) AND  "
            "{v_ma_articulos.SUSPENDIDO} = False" },
        // Nothing before it: the offer condition opens the selection.
        { "01/03/2024", "", true,
            " {v_ma_precios.FhOfertaDesde} = Date(2024,03,01) AND  {v_ma_articulos.SUSPENDIDO} = "
            "False"
            " and {aux_analisiscostos.usuario}='ana/PC1'" },
    };
    for (const auto& c : cases) {
        EstadoImpresion e = c.analisis ? compras() : ventas();
        e.chkAnalisisCostos = c.analisis ? 1 : 0;
        // Including zero prices removes the non-zero clause, so only the offer condition differs
        // between rows. Each dd/mm/yyyy date becomes Date(yyyy,mm,dd); for example, 01/03/2024
        // becomes Date(2024,03,01).
        e.chkIncluirEnCero = 1;
        e.ChkArticulosEnOferta = 1;
        e.OfDesde = QString::fromLatin1(c.desde);
        e.OfHasta = QString::fromLatin1(c.hasta);

        // One date alone gives an equality test, both dates give a closed range, and neither date
        // gives a not-null test on the start date.
        EXPECT_EQ(arma(e).trabajo.Seleccion, QString::fromLatin1(c.seleccion))
            << c.desde << c.hasta;
    }
}

TEST(ImpresionPrecios, warehouse_found_adds_stock_and_its_condition)
{
    EstadoImpresion e = ventas();
    e.chkIncluirEnCero = 1;
    // A warehouse code with no description counts as not found: stock is off and no warehouse
    // condition is added.
    e.Deposito = QStringLiteral("2");

    const auto noEncontrado = arma(e);
    // Once a description is set, stock is turned on. The code is left-padded to four characters
    // ("2" becomes "   2"), and articles with an empty or null warehouse also match.
    e.lblDescDep = QStringLiteral("Salón de Ventas");
    const auto encontrado = arma(e);

    EXPECT_TRUE(noEncontrado.trabajo.ListaFormulasReporte.contains(QStringLiteral("ConStock=0")));
    EXPECT_FALSE(noEncontrado.trabajo.Seleccion.contains(QStringLiteral("DEPOSITO")));
    EXPECT_TRUE(encontrado.trabajo.ListaFormulasReporte.contains(QStringLiteral("ConStock=1")));
    EXPECT_EQ(encontrado.trabajo.Seleccion,
        QStringLiteral(
            " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False"
            " AND  ({STK_MA_ARTICULOS.DEPOSITO} = '   2' OR {STK_MA_ARTICULOS.DEPOSITO}=''"
            " OR ISNULL({STK_MA_ARTICULOS.DEPOSITO}))"));
}

TEST(ImpresionPrecios, conditions_single_and_selective)
{
    // Sixty spaces hide the surcharge at the end of each combo item, so only the description is
    // visible.
    const QString pad = QString(60, u' ');
    EstadoImpresion e = ventas();
    // The combo item is made of the visible description, the padding and the surcharge as text.
    e.CmbCpra_Vta = QStringLiteral("Tarjeta 3 cuotas (12,5%)") + pad + QStringLiteral("12.5");
    e.PorcentajeCpra_Vta = 12.5;

    const QStringList simple = arma(e).trabajo.ListaFormulasReporte;

    // After Precio1 to Precio8 comes the description with its hidden tail stripped, then the
    // surcharge, then the stock flag.
    EXPECT_EQ(simple.mid(8, 3),
        QStringList({ QStringLiteral("Cond_Cpra_Vta_Descripcion='Tarjeta 3 cuotas (12,5%)'"),
            QStringLiteral("PorcRecargoCPRAVTA=12.5"), QStringLiteral("ConStock=0") }));

    e.ChkSelectivo = 1;
    // Seven conditions with surcharge i*1.5-3 (i=1 gives -1.5, i=6 gives 6). Every item except the
    // second is selected.
    for (int i = 1; i <= 7; ++i)
        e.lstCondiciones << CondicionCpraVta { QStringLiteral("Cond %1").arg(i) + pad
                + QStringLiteral("%1").arg(i),
            i * 1.5 - 3, i != 2 };
    // In selective mode the formulas number each condition, give their count and name the price to
    // use, instead of the eight captions.
    const QStringList selectiva = arma(e).trabajo.ListaFormulasReporte;

    // Only the first five selected items, in list order; the class-4 caption heads the list.
    EXPECT_EQ(selectiva,
        formulas({ QStringLiteral("Precio1='Clase 4'"),
            QStringLiteral("Cond_Cpra_Vta_Descripcion1='Cond 1'"),
            QStringLiteral("PorcRecargoCPRAVTA1=-1.5"),
            QStringLiteral("Cond_Cpra_Vta_Descripcion2='Cond 3'"),
            QStringLiteral("PorcRecargoCPRAVTA2=1.5"),
            QStringLiteral("Cond_Cpra_Vta_Descripcion3='Cond 4'"),
            QStringLiteral("PorcRecargoCPRAVTA3=3"),
            QStringLiteral("Cond_Cpra_Vta_Descripcion4='Cond 5'"),
            QStringLiteral("PorcRecargoCPRAVTA4=4.5"),
            QStringLiteral("Cond_Cpra_Vta_Descripcion5='Cond 6'"),
            QStringLiteral("PorcRecargoCPRAVTA5=6"), QStringLiteral("CantCondiciones=5"),
            QStringLiteral("QuePrecio=4"), QStringLiteral("ConStock=0"),
            QStringLiteral("IncluirMargen=0"), QStringLiteral("MargenResumido=0") }));

    // Purchase mode passes no condition.
    EstadoImpresion c = compras();
    // A condition chosen in purchase mode still adds no condition formula.
    c.CmbCpra_Vta = QStringLiteral("Contado") + pad + QStringLiteral("0");
    EXPECT_FALSE(arma(c).trabajo.ListaFormulasReporte.join(u'|').contains(QStringLiteral("Cond_")));
}

TEST(ImpresionPrecios, labels_keep_only_the_price_of_the_first_ticked_box)
{
    EstadoImpresion e = ventas();
    e.ChkEtiquetas = 1;

    const auto conCosto = arma(e);
    // Unticking the cost makes class 1 the first ticked box.
    e.ChkFiltro[0].Value = 0;
    const auto sinCosto = arma(e);

    // The labels list has eleven entries, and only entry 6 is filled, with the price of the first
    // ticked box.
    QStringList expected(11, QString());
    expected[6] = QStringLiteral("QuePrecio='Precio0'");
    EXPECT_EQ(conCosto.trabajo.ListaFormulasReporte, expected);
    expected[6] = QStringLiteral("QuePrecio='Precio1'");
    EXPECT_EQ(sinCosto.trabajo.ListaFormulasReporte, expected);
    EXPECT_TRUE(conCosto.trabajo.Etiquetas);
    // Labels do not change the record selection.
    EXPECT_EQ(conCosto.trabajo.Seleccion, arma(ventas()).trabajo.Seleccion);
}

TEST(ImpresionPrecios, zero_prices_and_page_breaks)
{
    EstadoImpresion e = ventas();
    // With every box unticked there is no non-zero clause and every caption is empty.
    for (CasillaPrecio& c : e.ChkFiltro)
        c.Value = 0;
    // One list per page sets the CortePorLista header formula to '-1'.
    e.ChkListaPPagina = 1;

    const auto r = arma(e);

    EXPECT_EQ(r.trabajo.Seleccion,
        QStringLiteral(
            " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False"));
    EXPECT_EQ(r.trabajo.ListaFormulasReporte.mid(0, 8).join(u'|'),
        QStringLiteral("Precio1=''|Precio2=''|Precio3=''|Precio4=''|Precio5=''|Precio6=''|"
                       "Precio7=''|Precio8=''"));
    EXPECT_EQ(r.trabajo.Formula4, QStringLiteral("CortePorLista = '-1'"));
}

TEST(ImpresionPrecios, criteria_rows_and_apostrophes)
{
    EstadoImpresion e = ventas();
    e.chkIncluirEnCero = 1;
    e.ProveedorDesde = QStringLiteral("O'Brien");

    const auto r
        = ImpresionPrecios::armaTrabajo(e, QStringLiteral("D'Angelo"), QStringLiteral("k"));

    // Apostrophes are doubled both in the company name and in the criterion values, so the quoted
    // literals stay closed.
    EXPECT_EQ(r.trabajo.Formula1, QStringLiteral("Nombreempresa = 'D''Angelo'"));
    EXPECT_TRUE(r.trabajo.Seleccion.contains(QStringLiteral("'O''Brien'")))
        << r.trabajo.Seleccion.toStdString();

    e.ProveedorDesde.clear();
    // A range whose start sorts after its end is refused: ok is false and a message is given.
    e.RubroDesde = QStringLiteral("Z");
    e.RubroHasta = QStringLiteral("A");
    const auto rechazada = arma(e);

    EXPECT_FALSE(rechazada.ok);
    EXPECT_FALSE(rechazada.mensaje.isEmpty());
}

TEST(ImpresionPrecios, surcharges_as_formula_numbers)
{
    // NumeroFormula writes a "." decimal point and no trailing zeros: -5.0 gives "-5", and 12.125
    // keeps all three decimals.
    for (const auto& [numero, texto] : { std::pair { 10.5, "10.5" }, std::pair { -5.0, "-5" },
             std::pair { 0.0, "0" }, std::pair { 12.125, "12.125" } })
        EXPECT_EQ(ImpresionPrecios::NumeroFormula(numero), QLatin1String(texto));
    // Text with no padded tail gives an empty description.
    EXPECT_EQ(ImpresionPrecios::DescripcionCondicion(QStringLiteral("abc")), QString());
    // The surcharge is read from the item's hidden tail, written with "." whatever the
    // workstation's format, so 10.5 stays 10.5.
    const QString pad(60, u' ');
    for (const auto& [item, recargo] : { std::pair { "Tarjeta (10.5%)", "10.5" },
             std::pair { "Contado (-5%)", "-5" }, std::pair { "Sin recargo (%)", "" } })
        EXPECT_EQ(ImpresionPrecios::PorcentajeCondicion(
                      QLatin1String(item) + pad + QLatin1String(recargo)),
            QByteArray(recargo).toDouble());
}

} // namespace
