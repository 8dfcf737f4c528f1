/*
 * Helpers for tests on the demo database: conecta opens gDB() with the suite's fixed server, name
 * and credentials, valor and filas read results through AdoRecordset, and configuracion rewrites
 * the settings table through the fixture's exec.
 */
#include "services/BaseInicio.h"

#include "platform/AdoRecordset.h"

BaseInicio::BaseInicio() = default;
BaseInicio::~BaseInicio() = default;

void BaseInicio::conecta()
{
    DB_Dll& db = gDB();
    db.gServidor = QStringLiteral("SQLITE");
    db.gDBName = QStringLiteral("DEMO");
    db.gUsuario = QStringLiteral("DEMO");
    db.gUserPassWord = QStringLiteral("DEMO");
    // An ASSERT in a void helper only returns from conecta; the calling test carries on unless it
    // checks for a fatal failure.
    db.OpenServerADODB(false, adUseClient, QString(), false, false);
    ASSERT_TRUE(db.gOpenFlag);
}

Value BaseInicio::valor(const QString& sql)
{
    AdoRecordset registro;
    // A failure comes back as "<error> " plus the description inside the Value, so a test can
    // compare it instead of stopping.
    if (!registro.Open(sql, &gDB().gCnn(), adOpenStatic, adLockReadOnly))
        return Value(QStringLiteral("<error> ") + registro.LastError().description());
    if (registro.Eof())
        return Value(QStringLiteral("<sin filas>"));
    return registro.Fields(0).Value();
}

QList<QStringList> BaseInicio::filas(const QString& sql, DB_Dll* db)
{
    QList<QStringList> resultado;
    AdoRecordset registro;
    if (!registro.Open(sql, &(db ? *db : gDB()).gCnn(), adOpenStatic, adLockReadOnly)) {
        ADD_FAILURE() << registro.LastError().description().toStdString();
        return resultado;
    }
    while (!registro.Eof()) {
        QStringList fila;
        for (int i = 0; i < registro.FieldCount(); ++i)
            fila << registro.Fields(i).Value().toString();
        resultado << fila;
        registro.MoveNext();
    }
    return resultado;
}

void BaseInicio::configuracion(const QList<QPair<QString, QString>>& claves)
{
    exec(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
    for (const auto& [clave, valor] : claves) {
        // Only the value has its quotes doubled; the key is pasted into the statement as it
        // stands.
        exec(QStringLiteral(
            "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                 .arg(clave, QString(valor).replace(u'\'', QStringLiteral("''"))));
    }
}
