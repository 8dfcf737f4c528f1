#include "startup/AccesoDirecto.h"

#include <gtest/gtest.h>

namespace {

// The file is named after the trimmed title.
TEST(AccesoDirecto, exec_key_quotes_and_escapes_each_argument)
{
    EXPECT_EQ(AccesoDirecto::ArchivoAccesoDirecto(
                  QStringLiteral("/home/ana/Escritorio"), QStringLiteral(" Listas de precios ")),
        QStringLiteral("/home/ana/Escritorio/Listas de precios.desktop"));
    const std::pair<const char*, const char*> casos[] = {
        { " ; @server=SRV1; @dbname=Ventas;",
            "Exec=\"/opt/rp/Rp_Tarifolio\" \" ; @server=SRV1; @dbname=Ventas;\"" },
        // Inside quotes: \" \` \$ \\ ; then every backslash doubled by the file's string rule,
        // and "%" doubled because field codes start with it.
        { "a\"b", "Exec=\"/opt/rp/Rp_Tarifolio\" \"a\\\\\"b\"" },
        { "$HOME`x`", "Exec=\"/opt/rp/Rp_Tarifolio\" \"\\\\$HOME\\\\`x\\\\`\"" },
        { "100%", "Exec=\"/opt/rp/Rp_Tarifolio\" \"100%%\"" },
        { "c:\\datos", "Exec=\"/opt/rp/Rp_Tarifolio\" \"c:\\\\\\\\datos\"" },
    };

    for (const auto& [argumentos, exec] : casos) {
        const QByteArray contenido = AccesoDirecto::Contenido(QStringLiteral("Rp_Tarifolio"),
            QStringLiteral("/opt/rp/Rp_Tarifolio"), QString::fromUtf8(argumentos), QString());
        EXPECT_TRUE(contenido.contains(QByteArray(exec) + '\n')) << argumentos << "\n"
                                                                 << contenido.constData();
    }
}

} // namespace
