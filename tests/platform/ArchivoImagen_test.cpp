#include "platform/ArchivoImagen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ToolProcess.h"

namespace {

// A file of `size` bytes, all zero but the first, without writing them out.
QString fileOfSize(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("P", 1) == 1 && f.resize(size));
    return f.fileName();
}

} // namespace

// A picture is taken only from a regular file within the size limit; anything else at the name
// is left out at once with the reason, and nothing waits on a FIFO or reads a device for ever.
TEST(ArchivoImagen, reads_only_a_regular_file_within_the_limit_and_says_why_not)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("logo.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString zero = dir.filePath(QStringLiteral("cero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const struct
    {
        const char* caso;
        QString ruta;
        qint64 largo; // -1 when left out
        const char* porque;
    } casos[] = {
        { "a small picture", fileOfSize(dir, QStringLiteral("logo.jpg"), 4096), 4096, "" },
        // The ordinary case next to the limit.
        { "exactly the limit",
            fileOfSize(dir, QStringLiteral("limite.png"), ArchivoImagen::TamanoMaximo),
            ArchivoImagen::TamanoMaximo, "" },
        { "one byte more",
            fileOfSize(dir, QStringLiteral("grande.png"), ArchivoImagen::TamanoMaximo + 1), -1,
            "pesa más de 32 MiB" },
        { "a FIFO", fifo, -1, "no es un archivo común" },
        { "a link to a device", zero, -1, "no es un archivo común" },
        { "a folder", dir.path(), -1, "es una carpeta, no un archivo" },
        { "missing", dir.filePath(QStringLiteral("no.jpg")), -1, "el archivo no existe" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString porque;

        const std::optional<QByteArray> bytes = ArchivoImagen::lee(c.ruta, &porque);

        EXPECT_EQ(bytes ? bytes->size() : -1, c.largo);
        if (bytes) {
            EXPECT_TRUE(bytes->startsWith('P'));
        }
        EXPECT_EQ(porque, QString::fromUtf8(c.porque));
    }
}

// What another account may have put at a picture's name in a folder it may write, every
// account's (1777) or its group's (02775), is not taken: its link (uid 1235) is not followed, and
// a second name of this account's private picture (a hard link, whose maker cannot be told) is
// left out; either would print that picture on what this account mails. This account's own link
// there is followed.
TEST(ArchivoImagen, another_account_s_link_or_a_second_name_in_a_shared_folder_is_left_out)
{
    if (::geteuid() != 0) {
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true")) << "CI runs as root";
        GTEST_SKIP() << "the link is given to uid 1235 and the folder to group 1300, as root";
    }
    const struct
    {
        const char* caso;
        mode_t carpeta;
        bool duro;
        const char* porque;
    } casos[] = {
        { "a link in a folder all write", 01777, false,
            "es un enlace de otro usuario en una carpeta que otros pueden escribir" },
        { "a link in a folder its group writes", 02775, false,
            "es un enlace de otro usuario en una carpeta que otros pueden escribir" },
        { "a hard link in a folder its group writes", 02775, true,
            "el archivo tiene otro nombre en el disco (un enlace duro) en una carpeta que otros "
            "pueden escribir" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QByteArray carpeta = QFile::encodeName(dir.path());
        ASSERT_EQ(::chown(carpeta.constData(), 0, 1300), 0);
        ASSERT_EQ(::chmod(carpeta.constData(), c.carpeta), 0);
        const QString privada = fileOfSize(dir, QStringLiteral("privada.jpg"), 4096);
        ASSERT_TRUE(
            QFile::setPermissions(privada, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const QByteArray suyo = QFile::encodeName(dir.filePath(QStringLiteral("logo.jpg")));
        if (c.duro) {
            ASSERT_EQ(::link(QFile::encodeName(privada).constData(), suyo.constData()), 0);
        } else {
            ASSERT_TRUE(QFile::link(privada, QFile::decodeName(suyo)));
            ASSERT_EQ(::lchown(suyo.constData(), 1235, 1300), 0);
        }
        const QString propio = dir.filePath(QStringLiteral("propio.jpg"));
        ASSERT_TRUE(QFile::link(QStringLiteral("privada.jpg"), propio));
        QString porque;

        const std::optional<QByteArray> delOtro
            = ArchivoImagen::lee(QFile::decodeName(suyo), &porque);
        const std::optional<QByteArray> nuestro = ArchivoImagen::lee(propio);

        EXPECT_FALSE(delOtro);
        EXPECT_EQ(porque, QString::fromUtf8(c.porque));
        EXPECT_EQ(nuestro ? nuestro->size() : -1, 4096);
    }
}

// A picture this account may not reach is left out saying why: in a folder it may not enter, or
// a file it may not read. Root reaches any, so as root the test runs as another account.
TEST(ArchivoImagen, a_picture_this_account_may_not_reach_is_told_why)
{
    if (::geteuid() == 0) {
        testsupport::expectPassAsAnotherAccount("root enters any folder and reads any file");
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cerrada")));
    const QString enCerrada = fileOfSize(dir, QStringLiteral("cerrada/logo.jpg"), 4096);
    const QString ilegible = fileOfSize(dir, QStringLiteral("ilegible.jpg"), 4096);
    ASSERT_TRUE(QFile::setPermissions(
        dir.filePath(QStringLiteral("cerrada")), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(ilegible, QFileDevice::WriteOwner));
    for (const auto& [ruta, dice] :
        { std::pair(enCerrada, "no se tiene permiso para entrar en su carpeta"),
            std::pair(ilegible, "no se tiene permiso para leer el archivo") }) {
        QString porque;

        EXPECT_FALSE(ArchivoImagen::lee(ruta, &porque));

        EXPECT_EQ(porque, QString::fromUtf8(dice));
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("cerrada")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
