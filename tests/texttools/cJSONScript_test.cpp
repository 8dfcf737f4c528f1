/*
 * Runs JSON scripts through cJSONScript::Eval and checks the text each one emits. The fixture
 * installs fake message and input dialogs as services for the test's whole life, so alerts and
 * inputs are recorded and answered from queued replies instead of shown. One script_ instance
 * serves a whole test, which is what lets variables set in one Eval be read in a later one. Reader
 * errors come back as a "Parser Error" box and empty output. Values that cannot run escape as
 * RuntimeError, whose number errorOf returns. A depth limit turns only the too-deep branch into an
 * error text.
 */
#include "texttools/cJSONScript.h"

#include <gtest/gtest.h>

#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "platform/Service.h"
#include "support/FakeDialogs.h"

namespace {

// Members are built in declaration order: the fakes first, then the ScopedService objects that
// install them, then script_. script_ is therefore destroyed first, while the services are still
// in place.
class cJSONScriptTest : public ::testing::Test
{
protected:
    // Arrays nested `levels` deep inside the script's own array, around `inner`.
    static QString nested(int levels, const QString& inner)
    {
        // The outer brackets are the script's own array. For example, nested(2, "\"x\"") gives
        // [[["x"]]].
        return u'[' + QString(levels, u'[') + inner + QString(levels, u']') + u']';
    }

    // Returns 0 when Eval ends normally. Only RuntimeError is caught, so any other exception still
    // fails the test.
    int errorOf(const QString& script)
    {
        try {
            script_.Eval(script);
        } catch (const RuntimeError& error) {
            return error.number();
        }
        return 0;
    }

    testsupport::FakeMessageDialog boxes_;
    testsupport::FakeInputDialog inputs_;
    ScopedService<MessageDialog> installBoxes_ { boxes_ };
    ScopedService<InputDialog> installInputs_ { inputs_ };
    cJSONScript script_;
};

// A script and what it emits.
const std::pair<const char*, const char*> kOutputs[] = {
    { R"(["hola ", "mundo"])", "hola mundo" },
    { R"([null, "x", []])", "nullx" },
    { R"([[1.5, -20, true, false, null, "t"]])", "1.5-20truefalsenullt" },
    { R"([{"return": "ok"}, {"RETURN": "!"}])", "ok!" },
    // Unknown keys become placeholders, upper-cased, with their arguments.
    { R"([{"price": "10"}])", "<%PRICE(10)%>" },
    { R"([{"Price": {"a": 1, "b": 2}}])", "<%PRICE(1,2)%>" },
    { R"([{"fmt": {"n": 1.50, "s": "t", "b": true, "z": null}}])", "<%FMT(1.5,t,true,null)%>" },
    { R"([{"price": ["a"]}])", "<%PRICE()%>" },
    { R"([{"return": "a", "x": "b", "RETURN": "c"}])", "a<%X(b)%>c" },
    // A text never borrows the arguments of an earlier key of the same object.
    { R"([{"a": {"p": 1}, "b": "2"}])", "<%A(1)%><%B(2)%>" },
    { R"({"return": "one object"})", "one object" },
    { R"([{"if": {"type": "EQ", "value1": "ABC", "value2": "abc", "true": "si", "false": "no"}}])",
        "si" },
    // Binary text comparison: "10" sorts before "9".
    { R"([{"if": {"type": "gt", "value1": "10", "value2": "9", "true": "si", "false": "no"}}])",
        "no" },
    { R"([{"if": {"type": "lt", "value1": "10", "value2": "9", "true": "si", "false": "no"}}])",
        "si" },
    { R"([{"if": {"type": "gte", "value1": "a", "value2": "a", "true": "si", "false": "no"}}])",
        "si" },
    { R"([{"if": {"type": "lte", "value1": "b", "value2": "a", "true": "si", "false": "no"}}])",
        "no" },
    { R"([{"if": {"type": "gt", "value1": "b", "value2": "B", "true": "si", "false": "no"}}])",
        "si" },
    { R"([{"if": {"type": "ne", "value1": "a", "value2": "b", "true": "si", "false": "no"}}])",
        "no" },
    { R"([{"if": {"type": "eq", "value1": {"return": "x"}, "value2": "X",
        "true": {"price": "1"}}}])",
        "<%PRICE(1)%>" },
    { R"([{"switch": {"case": "B", "default": "ninguno", "items": [
        {"case": "a", "return": "uno"}, {"case": "b", "return": {"return": "dos"}}]}}])",
        "dos" },
    { R"([{"switch": {"case": "1.5", "items": [{"case": 1.50, "return": "num"}]}}])", "num" },
    { R"([{"switch": {"case": "null", "default": "d", "items": [{"case": null, "return": "n"}]}}])",
        "d" },
    { R"([{"switch": {"case": "z", "default": {"return": "def"}, "items": [
        {"case": "a", "return": "uno"}]}}])",
        "def" },
    { R"([{"get": {"name": "nada", "default": {"return": "por omision"}}}])", "por omision" },
};

} // namespace

TEST_F(cJSONScriptTest, emits_texts_commands_and_placeholders_and_keeps_variables)
{
    // Every script in kOutputs runs on the same instance and shows no box.
    for (const auto& [script, output] : kOutputs)
        EXPECT_EQ(script_.Eval(QString::fromUtf8(script)).toStdString(), output) << script;
    EXPECT_TRUE(boxes_.shown().isEmpty());

    // Variables live across evaluations.
    EXPECT_EQ(script_.Eval(QStringLiteral(R"([{"set": {"name": "v", "value": "42"}}])")), u"");

    // Variable names are matched exactly: "V" misses the "v" set above and falls back to the
    // default.
    EXPECT_EQ(script_.Eval(QStringLiteral(R"([{"get": {"name": "v", "default": "no"}}])")), u"42");
    EXPECT_EQ(script_.Eval(QStringLiteral(R"([{"get": {"name": "V", "default": "no"}}])")), u"no");
    // A set value may be a command; what it emits is stored.
    script_.Eval(QStringLiteral(R"([{"set": {"name": "v", "value": {"return": "43"}}}])"));
    EXPECT_EQ(script_.Eval(QStringLiteral(R"([{"get": {"name": "v"}}])")), u"43");
}

TEST_F(cJSONScriptTest, alert_and_input_show_their_boxes_and_input_emits_what_was_typed)
{
    // Alert shows an information box and emits nothing.
    boxes_.answer(Msg::Ok);

    // The command key is written "ALERT", so keys are matched ignoring case. The alert's own
    // output is empty, which joins "a" and "b".
    EXPECT_EQ(script_.Eval(QStringLiteral(
                  R"(["a", {"ALERT": {"message": "Hola", "title": "Aviso"}}, "b"])")),
        u"ab");
    ASSERT_EQ(boxes_.shown().size(), 1);
    EXPECT_EQ(boxes_.shown()[0].title, u"Aviso");
    EXPECT_EQ(boxes_.shown()[0].text, u"Hola");
    // The style is compared as the recorded number, the same way 48 is compared for parser errors
    // below.
    EXPECT_EQ(boxes_.shown()[0].style, 64);

    const QString askName = QStringLiteral(
        R"(["Nombre: ", {"input": {"prompt": "Su nombre", "title": "Datos", "default": "Juan"}}])");
    // Replies are consumed in order: the first Eval gets "Pedro". The second gets an empty string,
    // the cancelled case, so only the literal prefix is emitted.
    inputs_.answer(QStringLiteral("Pedro"));
    inputs_.answer(QString()); // cancelled

    EXPECT_EQ(script_.Eval(askName), u"Nombre: Pedro");
    EXPECT_EQ(script_.Eval(askName), u"Nombre: ");

    ASSERT_EQ(inputs_.shown().size(), 2);
    EXPECT_EQ(inputs_.shown()[0].text, u"Su nombre");
    EXPECT_EQ(inputs_.shown()[0].title, u"Datos");
    EXPECT_EQ(inputs_.defaults()[0], u"Juan");

    // Only the chosen branch asks.
    inputs_.answer(QStringLiteral("respuesta"));
    // The eq comparison is false, so only the "false" branch runs its input; set stores the reply
    // and get emits it.
    const QString output = script_.Eval(QStringLiteral(R"([{"set": {"name": "r",
        "value": {"if": {"type": "eq", "value1": "a", "value2": "b",
            "true": {"input": {"prompt": "nunca"}}, "false": {"input": {"prompt": "siempre"}}}}}},
        {"get": {"name": "r"}}])"));

    EXPECT_EQ(output, u"respuesta");
    // A third dialog and no fourth shows the "nunca" prompt was never asked.
    ASSERT_EQ(inputs_.shown().size(), 3);
    EXPECT_EQ(inputs_.shown()[2].text, u"siempre");
}

TEST_F(cJSONScriptTest, a_faulty_script_shows_the_reader_errors_and_values_it_cannot_run_raise)
{
    const std::pair<const char*, const char*> faults[] = {
        { "abc", "Invalid JSON" },
        { "[tru]", "Invalid Boolean at position 2 : tru]\r\n" },
        { "[\"a\", ", "Missing ']': [\"a\", \r\n" },
    };
    for (const auto& [script, message] : faults) {
        SCOPED_TRACE(script);
        // Each case starts with an empty record and one queued Ok, so exactly one box belongs to
        // it.
        boxes_.clear();
        boxes_.answer(Msg::Ok);

        const QString output = script_.Eval(QString::fromUtf8(script));

        EXPECT_EQ(output, u"");
        ASSERT_EQ(boxes_.shown().size(), 1);
        EXPECT_EQ(boxes_.shown()[0].title, u"Parser Error");
        EXPECT_EQ(boxes_.shown()[0].text.toStdString(), message);
        EXPECT_EQ(boxes_.shown()[0].style, 48);
    }

    // Values it cannot run raise runtime errors.
    boxes_.clear();
    // These escape Eval as RuntimeError with the numbers listed; unlike reader errors, they show
    // no box.
    const std::pair<const char*, int> errores[] = {
        { "[1]", 424 },
        { "[true]", 424 },
        { R"([{"price": 10}])", 424 },
        { R"([{"price": null}])", 424 },
        // A command that needs parameters, given a text.
        { R"([{"alert": "hola"}])", 424 },
        { R"([{"alert": ["x"]}])", 5 },
        { R"([{"return": {"a": "b"}}])", 13 },
        { R"([{"switch": {"case": "a"}}])", 424 },
    };
    for (const auto& [script, error] : errores)
        EXPECT_EQ(errorOf(QString::fromUtf8(script)), error) << script;
    EXPECT_TRUE(boxes_.shown().isEmpty());
}

TEST_F(cJSONScriptTest, nesting_past_41_levels_yields_the_error_text_there_only)
{
    const QString x = QStringLiteral("\"x\"");

    // The script's own array is not a level; its 40 inner arrays are, and the text is the 41st.
    EXPECT_EQ(script_.Eval(nested(40, x)), u"x");
    // With 41 inner arrays the text sits one level past the limit and is replaced by the error
    // text.
    EXPECT_EQ(script_.Eval(nested(41, x)), u"ERROR: Nesting level exceeded.");
    // Only the too-deep branch becomes the error text; the sibling "y" at a shallow depth is still
    // emitted after it.
    EXPECT_EQ(script_.Eval(u'[' + nested(40, x) + QStringLiteral(", \"y\"]")),
        u"ERROR: Nesting level exceeded.y");
    // An error deep inside gives back every level.
    ASSERT_EQ(errorOf(nested(30, QStringLiteral(R"({"price": 10})"))), 424);
    // A RuntimeError thrown 31 levels down must leave the depth count back at zero, or these 40
    // levels would now hit the limit.
    EXPECT_EQ(script_.Eval(nested(40, x)), u"x");
}
