/*
 * Checks the question for a speaker's new name by opening the dialog, working it with simulated
 * mouse and keyboard input and comparing what the awaited call returns. A coroutine waits for the
 * answer while the test body drives the dialog, and the two meet in a shared outcome variable. The
 * answer is a trimmed new name or nothing.
 */
#include "qt_printers.h"
#include "transcript_fixture.h"
#include "vorlen_client/screens/review/transcript/rename_speaker_dialog.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

enum class Close { save, cancel, returnKey, escapeKey };

// One way to fill in and close a dialog that starts with the name Anna; an empty answer means
// there is nothing to send.
struct AnswerCase
{
    const char* name;
    const char* typed; // nullptr: left as it was
    Close close;
    std::optional<QString> answer;
};

class RenameSpeakerAnswer : public ::testing::TestWithParam<AnswerCase>
{};

TEST_P(RenameSpeakerAnswer, GivesANameOnlyWhenWorthSending)
{
    useVorlenFonts();
    QWidget parent;
    parent.show();
    // The outer optional says whether the question has ended, the inner one holds the answer.
    // Ending with nothing is thus distinct from still waiting.
    std::optional<std::optional<QString>> outcome;
    auto ask = [&]() -> QCoro::Task<void> {
        outcome = co_await askSpeakerName(&parent, QStringLiteral("Anna"));
    };
    // Runs up to the co_await and returns, leaving the dialog open. The lambda must outlive the
    // coroutine, which reaches its captures through it when it resumes.
    ask();

    auto* dialog = parent.findChild<RenameSpeakerDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QLineEdit* field = dialog->nameField();
    EXPECT_EQ(field->text(), QStringLiteral("Anna"));
    EXPECT_EQ(dialog->focusWidget(), field);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Rename speaker"));
    const auto labels = dialog->findChildren<QLabel*>();
    const auto label =
        std::find_if(labels.cbegin(), labels.cend(), [&](QLabel* l) { return l->buddy() == field; });
    ASSERT_NE(label, labels.cend());
    EXPECT_EQ((*label)->text(), QStringLiteral("Display name"));

    if (GetParam().typed)
        field->setText(QString::fromUtf8(GetParam().typed));
    switch (GetParam().close) {
    case Close::save:
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        break;
    case Close::cancel:
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        break;
    case Close::returnKey:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Close::escapeKey:
        QTest::keyClick(field, Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, GetParam().answer);
    // The dialog may be deleted later than the answer arrives, so its going is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !parent.findChild<RenameSpeakerDialog*>(); }));
}

// The cancelled and escaped cases type a new name, so that the empty answer can come from the way
// of closing alone.
INSTANTIATE_TEST_SUITE_P(
    Answers, RenameSpeakerAnswer,
    ::testing::Values(AnswerCase{"NewNameTrimmed", "  Bo Ek ", Close::save, QStringLiteral("Bo Ek")},
                      AnswerCase{"ReturnSaves", "Bo", Close::returnKey, QStringLiteral("Bo")},
                      AnswerCase{"Unchanged", nullptr, Close::save, std::nullopt},
                      AnswerCase{"UnchangedAfterTrimming", " Anna ", Close::save, std::nullopt},
                      AnswerCase{"Blank", "   ", Close::save, std::nullopt},
                      AnswerCase{"Cancelled", "Bo", Close::cancel, std::nullopt},
                      AnswerCase{"Escaped", "Bo", Close::escapeKey, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenameSpeakerDialog, ParentGoingFirstEndsTheQuestionWithNothing)
{
    useVorlenFonts();
    auto parent = std::make_unique<QWidget>();
    parent->show();
    std::optional<std::optional<QString>> outcome;
    auto ask = [&]() -> QCoro::Task<void> {
        outcome = co_await askSpeakerName(parent.get(), QStringLiteral("Anna"));
    };
    ask();
    // Destroys the dialog along with its parent while the coroutine is still suspended; the wait
    // below fails if it is not resumed.
    parent.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
}

} // namespace
} // namespace vorlen::test
