/*
 * Tests the serial port's device lookup and its open, write and close cycle. The lookup uses a
 * COMn entry in the workstation's INI section when there is one, else /dev/ttyS(n-1). Writes go to
 * one end of a pseudo-terminal pair and are read back from the other end.
 */
#include "platform/qt/QtPuertoSerie.h"

#include <gtest/gtest.h>

#include "platform/LectorIni.h"
#include "support/ParPty.h"

namespace {

const QString Puesto = QStringLiteral("PUESTO01");

TEST(QtPuertoSerie, port_number_maps_through_the_workstation_section_or_to_ttyS)
{
    // Gives COM3 a device for PUESTO01 only, so another section falls back.
    gLectorIni().EscribeIni(
        QStringLiteral("ZR417px.INI"), Puesto, QStringLiteral("COM3"), QStringLiteral("/tmp/x3"));

    EXPECT_EQ(PuertosSerie::dispositivo(Puesto, 3), QStringLiteral("/tmp/x3"));
    // No entry for COM1: numbering shifts down by one, so 1 gives ttyS0.
    EXPECT_EQ(PuertosSerie::dispositivo(Puesto, 1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(PuertosSerie::dispositivo(QStringLiteral("OTRO"), 3), QStringLiteral("/dev/ttyS2"));
}

// QSerialPort::close alone drops what is still queued: every byte must reach the peer. A busy or
// missing device is not available.
TEST(QtPuertoSerie, close_waits_until_every_byte_has_left_and_a_busy_device_is_not_available)
{
    testsupport::ParPty par;
    ASSERT_TRUE(par.listo());
    QByteArray ticket;
    // Sixty lines make the ticket longer than a single short write, so queued bytes are still
    // pending at close.
    for (int i = 0; i < 60; ++i)
        ticket += QByteArray("Linea de ticket numero ") + QByteArray::number(i) + '\n';
    ticket += QByteArray("\x1D\x56\x00", 3);
    QtPuertoSerie puerto;

    ASSERT_EQ(puerto.abre(par.puerto()), PuertoSerie::Falla::Ninguna);
    QtPuertoSerie segundo;
    // The first port already holds the device, so a second open is refused.
    EXPECT_EQ(segundo.abre(par.puerto()), PuertoSerie::Falla::NoDisponible);
    EXPECT_EQ(segundo.abre(par.puerto() + QStringLiteral("x")), PuertoSerie::Falla::NoDisponible);
    EXPECT_FALSE(segundo.abierto());
    // A port whose opens all failed refuses writes.
    EXPECT_EQ(segundo.escribe("x"), PuertoSerie::Falla::Escritura);
    EXPECT_EQ(puerto.escribe(ticket), PuertoSerie::Falla::Ninguna);
    EXPECT_EQ(puerto.cierra(), PuertoSerie::Falla::Ninguna);

    EXPECT_FALSE(puerto.abierto());
    // Reading up to the final three bytes returns the whole ticket, so close sent every byte.
    EXPECT_EQ(par.leeHasta(QByteArray("\x1D\x56\x00", 3)), ticket);
}

} // namespace
