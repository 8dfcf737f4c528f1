#include "platform/qt/SystemEnvironment.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

// Without USER, LOGNAME or USERNAME the account still comes from the system, so two accounts of
// one machine get two workstation keys.
TEST(SystemEnvironment, takes_the_account_from_the_system_when_the_environment_has_none)
{
    QList<std::pair<const char*, std::optional<QByteArray>>> guardadas;
    for (const char* nombre : { "USER", "LOGNAME", "USERNAME" }) {
        guardadas.append({ nombre,
            qEnvironmentVariableIsSet(nombre) ? std::optional(qgetenv(nombre)) : std::nullopt });
        qunsetenv(nombre);
    }

    const QString usuario = SystemEnvironment().userName();

    for (const auto& [nombre, valor] : guardadas) {
        if (valor)
            qputenv(nombre, *valor);
    }
    const passwd* cuenta = getpwuid(getuid());
    ASSERT_NE(cuenta, nullptr);
    EXPECT_EQ(usuario, QString::fromLocal8Bit(cuenta->pw_name));
    EXPECT_FALSE(usuario.isEmpty());
}

} // namespace
