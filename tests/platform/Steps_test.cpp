/*
 * Checks how Steps runs a chain of steps and what it does when a step throws a RuntimeError.
 * Procedure chains three Steps::run calls with &&, so once a run returns false the later steps
 * never start. The table-driven test sends each answer through the handler given to Steps. It then
 * checks which steps ran, how often the handler was asked, and what Steps keeps afterwards. The
 * silent style and the pass-through of other exception types are tested on their own.
 */
#include "platform/Steps.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "platform/MessageDialog.h"

namespace {

// A three-step procedure whose second step fails `failures` times before it succeeds.
struct Procedure
{
    // Counted down by each throw, so a Procedure can be used for one run only; the loop builds a
    // fresh one per row.
    int failures = 0;
    QStringList done;

    bool run(Steps& steps)
    {
        return steps.run([&] { done << QStringLiteral("uno"); }) && steps.run([&] {
            if (failures > 0) {
                --failures;
                throw RuntimeError(53, QStringLiteral("No se ha encontrado el archivo"));
            }
            done << QStringLiteral("dos");
        }) && steps.run([&] { done << QStringLiteral("tres"); });
    }
};

} // namespace

// Retry runs the failed step again until it succeeds, Ignore goes on with the next step and keeps
// the error, any other answer leaves the procedure.
TEST(Steps, each_answer_to_a_failed_step_does_what_it_says)
{
    const struct
    {
        int answer;
        int failures; // of the second step
        bool completed;
        QStringList done;
    } rows[] = {
        { int(Msg::Retry), 2, true, { "uno", "dos", "tres" } },
        { int(Msg::Ignore), 1, true, { "uno", "tres" } },
        { int(Msg::Abort), 1, false, { "uno" } },
        { int(Msg::Cancel), 1, false, { "uno" } },
        { int(Msg::Ok), 1, false, { "uno" } },
        { int(Msg::No), 1, false, { "uno" } },
        { 0, 1, false, { "uno" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        // Retry with two failures traces as: throw, ask, throw, ask, then "dos" is added, so asked
        // ends at 2.
        Procedure procedure { row.failures, {} };
        int asked = 0;
        Steps steps([&](const RuntimeError& error) {
            ++asked;
            EXPECT_EQ(error.number(), 53);
            return row.answer;
        });

        const bool completed = procedure.run(steps);

        EXPECT_EQ(completed, row.completed);
        EXPECT_EQ(procedure.done, row.done);
        // The handler is asked exactly once per throw, so asked equals the row's failures for
        // every answer.
        EXPECT_EQ(asked, row.failures);
        EXPECT_EQ(steps.lastAnswer(), row.answer);
        // The error is kept even after a retry finally succeeds.
        ASSERT_TRUE(steps.lastError().has_value());
        EXPECT_EQ(steps.lastError()->number(), 53);
    }
}

TEST(Steps, silent_style_skips_every_failing_step)
{
    QStringList done;
    // No handler is asked in this style; runAll still reports completion although two of its four
    // steps threw.
    Steps steps = Steps::silent();

    const bool completed = steps.runAll({
        [&] { throw RuntimeError(13, QStringLiteral("No coinciden los tipos")); },
        [&] { done << QStringLiteral("dos"); },
        [&] { throw RuntimeError(9, QStringLiteral("Subíndice fuera del intervalo")); },
        [&] { done << QStringLiteral("cuatro"); },
    });

    EXPECT_TRUE(completed);
    EXPECT_EQ(done, (QStringList { "dos", "cuatro" }));
}

TEST(Steps, other_exceptions_are_not_trapped)
{
    Steps steps = Steps::silent();

    // Only RuntimeError is caught; any other exception leaves run untouched.
    EXPECT_THROW(steps.run([] { throw std::logic_error("programmer error"); }), std::logic_error);
}
