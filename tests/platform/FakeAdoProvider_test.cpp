/*
 * Checks the scripted fake ADO provider: a statement the test did not script fails the running
 * test without stopping it, and failures queued on a connection's fake are spent one per call of
 * that command before the command succeeds again.
 */
#include "support/FakeAdoProvider.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/AdoRecordset.h"

namespace {

using testsupport::FakeAdoConnection;

TEST(FakeAdoProvider, a_statement_the_test_did_not_script_fails_it)
{
    testsupport::FakeAdoProvider provider;
    auto cnn = provider.createConnection();
    ASSERT_TRUE(cnn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=S;")));
    AdoRecordset rs;

    // The fake reports a non-fatal failure with this text, which this macro catches and checks.
    EXPECT_NONFATAL_FAILURE(rs.Open(QStringLiteral("SELECT * FROM TA_OTRA"), cnn.get()),
        "statement not scripted: SELECT * FROM TA_OTRA");
}

TEST(FakeAdoProvider, injects_a_lost_link_e_fail_and_3709)
{
    testsupport::FakeAdoProvider provider;
    auto cnn = provider.createConnection();
    auto& fake = *provider.connections().first();
    fake.failNextWith(FakeAdoConnection::Command::Open, AdoErrorNumber::InvalidConnection,
        QStringLiteral("cerrada"));
    EXPECT_FALSE(cnn->Open(QStringLiteral("x")));
    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::InvalidConnection);
    // failNextWith sets only LastError; the Errors collection stays empty.
    EXPECT_EQ(cnn->Errors().Count(), 0);

    fake.failNext(FakeAdoConnection::Command::Open, { FakeAdoConnection::genericFailure() });
    EXPECT_FALSE(cnn->Open(QStringLiteral("x")));
    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::Fail);
    // One Open spent the queued failure, so this one succeeds.
    ASSERT_TRUE(cnn->Open(QStringLiteral("x")));

    // A count of 2 fails the next two Executes; the third passes.
    fake.failNext(FakeAdoConnection::Command::Execute, { FakeAdoConnection::lostLink() }, 2);
    EXPECT_FALSE(cnn->Execute(QStringLiteral("UPDATE T SET a = 1")));
    EXPECT_EQ(cnn->Errors().Item(0).NativeError(), 11);
    EXPECT_FALSE(cnn->Execute(QStringLiteral("UPDATE T SET a = 1")));
    EXPECT_TRUE(cnn->Execute(QStringLiteral("UPDATE T SET a = 1")));
    // The fake counts every attempt, the failed ones too: 2 failed plus 1 passed is 3.
    EXPECT_EQ(fake.count(QStringLiteral("Execute UPDATE")), 3);
}

} // namespace
