#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/AdoRecordset.h"
#include "platform/qt/QtAdoProvider.h"

// A price list's reading in a process of its own, for the tests that run it as the database's
// owner while another account acts on the folder: opens the SQLite database named by the
// argument as the program does, reads every price and writes how many there are, what they add
// up to and how many are 4242.42. A failure is written on the error output, and the exit code is 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: lector_precios BASE\n");
        return 2;
    }
    const QString base = QFile::decodeName(argv[1]);
    QtAdoProvider provider(QtAdoProvider::Settings { QFileInfo(base).absolutePath() });
    const auto cnn = provider.createConnection();
    const auto falla = [](const RuntimeError& error) {
        std::fprintf(stderr, "%s\n", error.description().toUtf8().constData());
        return 1;
    };
    if (!cnn->Open(
            QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;UId=;Pwd=;").arg(base)))
        return falla(cnn->LastError());
    AdoRecordset precios;
    if (!precios.Open(QStringLiteral("SELECT COUNT(*), SUM(PRECIO1), "
                                     "SUM(PRECIO1 = 4242.42) FROM MA_PRECIOS"),
            cnn.get()))
        return falla(precios.LastError());
    std::printf("%s %s %s\n", precios.Fields(0).Value().toString().toUtf8().constData(),
        precios.Fields(1).Value().toString().toUtf8().constData(),
        precios.Fields(2).Value().toString().toUtf8().constData());
    precios.Close();
    cnn->Close();
    return 0;
}
