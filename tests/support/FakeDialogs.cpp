#include "support/FakeDialogs.h"

#include <gtest/gtest.h>

namespace testsupport {

int FakeMessageDialog::show(const QString& text, int style, const QString& title)
{
    // The box is recorded before the answer is taken, so even an unexpected box shows up in the
    // history.
    m_shown.append({ title, text, style });
    // The optional hook runs on every box, including an unexpected one.
    if (onShow)
        onShow();
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected message box (style " << style
                      << ")\n  title: " << title.toStdString()
                      << "\n  text: " << text.toStdString();
        return Msg::Cancel;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void FakeMessageDialog::clear()
{
    m_answers.clear();
    m_shown.clear();
    // Clearing also drops the hook, so it cannot fire in a later test.
    onShow = nullptr;
}

QString FakeInputDialog::ask(
    const QString& prompt, const QString& title, const QString& defaultText)
{
    // Input boxes are recorded with style 0, and their default texts are kept in a separate list.
    m_shown.append({ title, prompt, 0 });
    m_defaults.append(defaultText);
    if (m_answers.empty()) {
        ADD_FAILURE() << "Unexpected input box\n  title: " << title.toStdString()
                      << "\n  prompt: " << prompt.toStdString()
                      << "\n  default: " << defaultText.toStdString();
        return QString();
    }
    const QString answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

namespace {

// The next scripted answer of a dialog, or a failure of the test and a cancel when there is none.
template <typename Answer>
std::optional<Answer> next(std::deque<std::optional<Answer>>& answers, const std::string& dialog)
{
    if (answers.empty()) {
        ADD_FAILURE() << "Unexpected " << dialog;
        return std::nullopt;
    }
    std::optional<Answer> answer;
    // The answer is swapped out of the front slot before the pop. A queued empty answer is
    // returned as a cancel, with no failure.
    answer.swap(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<QString> FakeFileDialog::getOpenFileName(const OpenFileRequest& request)
{
    m_requests.append(request);
    return next(m_answers, "file dialog: " + request.title.toStdString());
}

std::optional<SavedFileChoice> FakeFileDialog::getSaveFileName(const SaveFileRequest& request)
{
    m_saveRequests.append(request);
    return next(m_saves, "file-save dialog");
}

std::optional<PrintChoice> FakePrintDialog::choose(const PrintRequest& request)
{
    m_requests.append(request);
    return next(m_answers, "print dialog");
}

// Shares the request list with getOpenFileName but takes its answers from a separate queue,
// m_several.
std::optional<QStringList> FakeFileDialog::getOpenFileNames(const OpenFileRequest& request)
{
    m_requests.append(request);
    return next(m_several, "file dialog: " + request.title.toStdString());
}

// Each initial date is recorded, then the next scripted date, or a cancel, is returned.
std::optional<QDate> FakeDatePicker::pickDate(const QDate& initial)
{
    m_initial.append(initial);
    return next(m_answers, "date picker");
}

} // namespace testsupport
