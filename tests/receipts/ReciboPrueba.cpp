/*
 * Test fixture for building receipt buffers on the demo database. SetUp empties the accounting,
 * application and buffer tables and loads a small chart of accounts, so only rows a test inserts
 * exist. The insert helpers write applications, documents and entries for the one receipt
 * 0001-00000099 X. `genera` runs the buffer generator for it, and `filas` reads the buffer rows
 * back as text. Values are spliced into the SQL as given, so amounts must be numeric literals and
 * any text must carry its own quotes.
 */
#include "ReciboPrueba.h"

#include "platform/AdoRecordset.h"
#include "platform/Utilidades.h"

void ReciboPrueba::SetUp()
{
    DemoDatabaseTest::SetUp();
    abrePrincipal();
    // Each table is emptied so that demo rows do not mix with the rows a test inserts.
    for (const char* tabla : { "MA_CUENTAS", "TA_CUENTASIVA", "MV_APLICACION", "MV_ASIENTOS",
             "AUX_MV_CPTE", "VE_SALDOAPLICACION", "V_TA_BANCOS" })
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabla));
    m_globales.gCantidadDecimales = QStringLiteral("2");
    planDeCuentas();
}

void ReciboPrueba::planDeCuentas()
{
    // Columns: code, description, MedioDePago, TipoVista and CodigoOpcional. Accounts 2.1.04 and
    // 2.1.05 share medium "RO".
    const char* cuentas[][5] = {
        { "1.1.01", "Caja", "EF", "", "CJ" },
        { "1.1.02", "Valores a depositar", "CH", "", "" },
        { "1.1.03", "Banco Central", "CH", "BC", "" },
        { "1.1.04", "Tarjeta Visa", "TJ", "", "" },
        { "1.1.05", "Caja dolares", "DC", "", "" },
        { "1.1.06", "Debito bancario", "DB", "", "" },
        { "2.1.01", "Retencion IVA", "RI", "", "" },
        { "2.1.02", "Retencion Ganancias", "RG", "", "" },
        { "2.1.03", "Retencion IIBB", "RB", "", "" },
        { "2.1.04", "Otras retenciones", "RO", "", "" },
        { "2.1.05", "Retencion SUSS", "RO", "", "" },
        { "4.1.01", "Descuentos otorgados", "", "", "" },
        { "C001", "Cliente Uno", "", "", "" },
    };
    for (const auto& c : cuentas)
        exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion, MedioDePago, TipoVista, "
                            "CodigoOpcional) VALUES ('%1','%2','%3','%4','%5')")
                 .arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2]),
                     QLatin1String(c[3]), QLatin1String(c[4])));
    // Points the IVA retention and the receipt and payment discount settings at accounts from the
    // list above.
    exec("INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_DESCUENTO, PG_DESCUENTO) "
         "VALUES ('2.1.01', '4.1.01', '4.1.01')");
    exec("INSERT INTO V_TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('7', 'Banco Siete')");
    // Stored for account 2.1.05 only, the second account with medium "RO".
    configura("CTA_RET_OTRA_2.1.05", "su");
}

void ReciboPrueba::configura(const QString& clave, const QString& valor)
{
    Configuracion::GrabaDfg(clave, Value(valor));
}

void ReciboPrueba::aplica(const QString& tc, const QString& tco, const QString& idOrigen,
    const QString& importe, const QString& cuenta)
{
    // The origin id is split into 4 characters of branch, 8 of number and the rest as letter.
    // TC_PRINT and IDCOMPROBANTE_PRINT repeat the receipt so the row is listed under it.
    exec(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, "
                        "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, "
                        "TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES "
                        "('%1','%2','%3','%4','%5','%6','%7','%1','%2','%8',%9)")
             .arg(tc, QLatin1String(Id), tco, idOrigen.left(4), idOrigen.mid(4, 8),
                 idOrigen.mid(12), idOrigen, cuenta, importe));
}

void ReciboPrueba::notaDeCreditoListada()
{
    // A credit note's row applied to invoice 0999-00000013 A: its own TC and id are the note's,
    // while TC_PRINT CB and the receipt's Id list it under this receipt, for 30 on C001.
    exec(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, "
                        "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, "
                        "IDCOMPROBANTE_ORIGEN, IDCOMPROBANTE_PRINT, CUENTA, IMPORTE) VALUES ('NC', "
                        "'099900000007A', 'FC', '0999', '00000013', 'A', 'CB', '099900000013A', "
                        "'%1', 'C001', 30)")
             .arg(QLatin1String(Id)));
}

void ReciboPrueba::documento(const QString& tabla, const QString& tc, const QString& id,
    const QString& fecha, const QString& importe, const QString& cuenta)
{
    // The table name is spliced in, so the helper serves any table with these five columns.
    exec(QStringLiteral("INSERT INTO %1 (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES "
                        "('%2','%3','%4','%5',%6)")
             .arg(tabla, tc, id, fecha, cuenta, importe));
}

void ReciboPrueba::asiento(const QString& tc, const QString& cuenta, const QString& importe,
    const QString& debeHaber, const QStringList& extra)
{
    QString columnas = QStringLiteral("TC, SUCURSAL, NUMERO, LETRA, CUENTA, Importe, [DEBE-HABER]");
    // Every entry belongs to receipt 0001-00000099 X.
    QString valores = QStringLiteral("'%1','0001','00000099','X','%2',%3,'%4'")
                          .arg(tc, cuenta, importe, debeHaber);
    for (const QString& par : extra) {
        // Each extra item is "Column=value". The value is everything after the first '=', so it
        // may contain '=' and is inserted as written.
        columnas += u',' + par.section(u'=', 0, 0);
        valores += u',' + par.section(u'=', 1);
    }
    exec(QStringLiteral("INSERT INTO MV_ASIENTOS (%1) VALUES (%2)").arg(columnas, valores));
}

bool ReciboPrueba::genera(const QString& tc, QStringList& formulas, const QString& cuenta,
    int copias, int items, InformeRecibo* informe)
{
    // Always generates for branch 0001, number 00000099 and letter X, the receipt the insert
    // helpers write.
    return GeneraAuxiliarRecibo_PagoCobranza(
        tc, "0001", "00000099", "X", cuenta, formulas, copias, items, informe);
}

QStringList ReciboPrueba::filas(const QStringList& columnas, const QString& usuario)
{
    AdoRecordset rs;
    // Ordered by ID so rows come back in the order the generator wrote them.
    m_objects.gDB.AbrirRecordset(QStringLiteral("SELECT %1 FROM AUX_MV_CPTE WHERE USUARIO = '%2' "
                                                "ORDER BY ID")
                                     .arg(columnas.join(u','), usuario),
        rs);
    QStringList resultado;
    // If the recordset did not open, the loop is skipped and the list is empty.
    while (rs.State() == adStateOpen && !rs.Eof()) {
        QStringList fila;
        for (int i = 0; i < columnas.size(); ++i)
            fila.append(gUtilidades().ValorCampo(rs.Fields(i).Value()));
        // Each row's values are joined with '|' in the order of `columnas`.
        resultado.append(fila.join(u'|'));
        rs.MoveNext();
    }
    return resultado;
}
