/*
 * Tests ContactosEnvio against CorreoTest's demo database, which holds two added contacts: one
 * with an address and one whose email is empty. It checks lookups by address, contact ids and user
 * addresses. It then calls graba once for each case in a table and reads back the contact's row,
 * joined to its linked account, to see what was written.
 */
#include <gtest/gtest.h>

#include "platform/AdoRecordset.h"
#include "sending/ContactosEnvio.h"
#include "sending/CorreoTest.h"

namespace {

class ContactosEnvioTest : public CorreoTest
{
protected:
    void SetUp() override
    {
        CorreoTest::SetUp();
        // The second contact's email is empty, so an empty address finding nothing (id 0) is
        // tested against a real empty-email row.
        exec("INSERT INTO MA_CONTACTOS (IdContacto, Nombre_y_Apellido, Cargo, "
             "Telefono, CELULAR, email) VALUES "
             "(9001, 'Ana Paz', 'Compras', '4455-1122', '', 'ana@paz.example'), "
             "(9003, 'Sin Correo', 'X', '1', '2', '')");
    }

    QString fila(const QString& email)
    {
        return filas(QStringLiteral("SELECT m.Nombre_y_Apellido, m.Cargo, m.CELULAR, r.CUENTA FROM "
                                    "MA_CONTACTOS m LEFT JOIN MA_CONTACTOS_CUENTAS r ON "
                                    "r.IDCONTACTO = m.IdContacto WHERE m.email = '")
            + QString(email).replace(u'\'', "''") + u'\'')
            .join(u';');
    }
};

// Looked up, found again by id and kept without any window: the address is the key, an empty
// one finds nothing.
TEST_F(ContactosEnvioTest, finds_and_keeps_contacts_by_address)
{
    const std::optional<ContactosEnvio::Datos> ana = ContactosEnvio::busca("ana@paz.example");
    ASSERT_TRUE(ana.has_value());
    EXPECT_EQ(ana->nombre + u'|' + ana->cargo + u'|' + ana->celular, "Ana Paz|Compras|4455-1122");
    // This address is absent until the first graba case adds it.
    EXPECT_FALSE(ContactosEnvio::busca("o'brien@x.example").has_value());
    EXPECT_EQ(ContactosEnvio::idContacto(QString(), QString()), 0);
    EXPECT_EQ(ContactosEnvio::idContacto(QString(), "ana@paz.example"), 9001);
    // A known user gives an address, empty or not; an unknown one none.
    EXPECT_TRUE(ContactosEnvio::direccionUsuario("ADMIN").has_value());
    EXPECT_FALSE(ContactosEnvio::direccionUsuario("NADIE").has_value());

    Steps pasos = Steps::silent();
    const struct
    {
        const char* nombre;
        QString para;
        QString email;
        QString cuenta;
        ContactosEnvio::Datos datos;
        QString despues; // the row of the address: name|position|mobile|account
    } casos[] = {
        { "new, linked", "o'brien@x.example", QString(), "C7", { "Pat", QString(), "11" },
            "Pat||11|C7" },
        { "known, no account name: unchanged", "x", " ana@paz.example ", QString(),
            { "Otro", QString(), QString() }, "Ana Paz|Compras||" },
        { "several recipients", ContactosEnvio::SeleccionMultiple, "b@x.example", QString(),
            { "B", QString(), QString() }, QString() },
        { "not an address", "a@x.example;b@x.example", QString(), QString(),
            { "AB", QString(), QString() }, QString() },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ContactosEnvio::graba(pasos, c.para, c.email, c.cuenta, QString(), c.datos);
        EXPECT_EQ(fila(c.email.isEmpty() ? c.para : c.email.trimmed()), c.despues);
    }
    // Silent steps collect errors without showing them, so any case that failed would show here.
    EXPECT_FALSE(pasos.lastError().has_value());
}

} // namespace
