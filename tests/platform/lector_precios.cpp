#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/AdoRecordset.h"
#include "platform/qt/QtAdoProvider.h"
#include "platform/qt/SqliteJournalGuard.h"

// A price list's reading in a process of its own, for the tests that run it as one account while
// another acts on the folder: opens the SQLite database named by the argument as the program does,
// reads every price and writes how many there are, what they add up to and how many are 4242.42.
// With a price after it, every price is first set to it; with "espera" as well, the connection is
// kept open after the line is written, until the input ends. A failure is written on the error
// output, and the exit code is 1.
int main(int argc, char** argv)
{
    SqliteJournalGuard::install();
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "uso: lector_precios BASE [PRECIO [espera]]\n");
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
    if (argc > 2
        && !cnn->Execute(QStringLiteral("UPDATE MA_PRECIOS SET PRECIO1 = %1")
                             .arg(QString::fromLatin1(argv[2]).toDouble())))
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
    if (argc > 3) {
        std::fflush(stdout);
        while (std::getchar() != EOF) { }
    }
    cnn->Close();
    return 0;
}
