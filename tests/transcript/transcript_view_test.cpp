// The transcript as playback and a user drive it: the highlight, scrolling, clicks, the translate
// prompt, keys, and rows measured as they come into view.

#include "qt_printers.h"
#include "transcript_fixture.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/screens/review/transcript/transcript_segment_delegate.h"
#include "vorlen_client/screens/review/transcript/transcript_segment_model.h"
#include "vorlen_client/screens/review/transcript/transcript_view.h"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Collects what the viewport was asked to repaint.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* target) { target->installEventFilter(this); }
    QRegion painted;
    // Kept apart from the region so that a test can tell that paint events arrived at all before
    // it compares areas.
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++events;
        }
        return false;
    }
};

class TranscriptViewTest : public ::testing::Test
{
protected:
    TranscriptViewTest()
    {
        useVorlenFonts();
        m_view.resize(640, 480);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    // Lets pending layouts and repaints happen, also those that they post.
    static void settle()
    {
        // A layout handled in one round may post a repaint that the next round delivers. Three
        // rounds put a bound on this; longer chains of posted work would still be pending
        // afterwards.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    int scrollValue() const { return m_view.verticalScrollBar()->value(); }

    QModelIndex rowIndex(int row) const { return m_view.segmentModel()->index(row); }

    TranscriptView m_view;
};

TEST_F(TranscriptViewTest, HighlightFollowsThePosition)
{
    m_view.setTranscript(makeTranscript(10));
    const auto isCurrent = [&](int row) {
        return m_view.segmentModel()->data(rowIndex(row), TranscriptSegmentModel::CurrentRole).toBool();
    };

    m_view.setPosition(3000);
    EXPECT_EQ(m_view.currentSegment(), 3);
    EXPECT_TRUE(isCurrent(3));
    m_view.setPosition(3900); // its end is still inside
    EXPECT_EQ(m_view.currentSegment(), 3);
    m_view.setPosition(3950); // silence after it
    EXPECT_EQ(m_view.currentSegment(), std::nullopt);
    EXPECT_FALSE(isCurrent(3));
    m_view.setPosition(4000);
    EXPECT_EQ(m_view.currentSegment(), 4);
    EXPECT_TRUE(isCurrent(4));
    EXPECT_FALSE(isCurrent(3));
    m_view.setPosition(-5);
    EXPECT_EQ(m_view.currentSegment(), std::nullopt);
}

TEST_F(TranscriptViewTest, MovingTheHighlightRepaintsOnlyTheTwoRows)
{
    // Short rows in a tall view: nothing scrolls, so only the highlight asks for paint.
    auto transcript = std::make_shared<Transcript>();
    for (int i = 0; i < 4; ++i)
        transcript->segments.append(makeSegment(QString::number(i), QStringLiteral("A"),
                                                QStringLiteral("Anna"), i * 1000, i * 1000 + 900,
                                                QStringLiteral("Yes.")));
    m_view.setTranscript(transcript);
    m_view.setPosition(1000);
    // The first position may start a scroll and asks for repaints of its own. They are finished
    // here, so that the spy and the recorder set up below see just the second move.
    m_view.finishScrollAnimation();
    settle();
    // With a scroll range, the new highlight could also scroll the list and repaint much more than
    // two rows, and the region check would say nothing.
    ASSERT_EQ(m_view.verticalScrollBar()->maximum(), 0);

    QSignalSpy changes(m_view.segmentModel(), &QAbstractItemModel::dataChanged);
    PaintRecorder recorder(m_view.viewport());
    m_view.setPosition(2000);
    settle();

    // Row 1 loses the highlight first and row 2 gets it second, each in a signal of its own. One
    // signal spanning both rows would fail here, and a first signal naming more roles than
    // CurrentRole would fail below.
    ASSERT_EQ(changes.size(), 2);
    for (const QList<QVariant>& change : changes)
        EXPECT_EQ(change.at(0).toModelIndex(), change.at(1).toModelIndex()) << "one row per change";
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changes.at(1).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>{TranscriptSegmentModel::CurrentRole});

    EXPECT_GE(recorder.events, 1);
    const QRegion rows = QRegion(m_view.visualRect(rowIndex(1))) + m_view.visualRect(rowIndex(2));
    EXPECT_EQ(recorder.painted, rows) << "painted: " << recorder.painted.boundingRect().top() << ".."
                                      << recorder.painted.boundingRect().bottom();

    // Within the same segment nothing is asked for at all.
    changes.clear();
    recorder.painted = QRegion();
    m_view.setPosition(2500);
    settle();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(recorder.painted.isEmpty());
}

TEST_F(TranscriptViewTest, BringsTheCurrentSegmentToAQuarterOfTheViewport)
{
    m_view.setTranscript(makeTranscript(200));
    m_view.setPosition(120'000);
    ASSERT_EQ(m_view.currentSegment(), 120);
    EXPECT_EQ(m_view.lastScrolledSegment(), 120);
    EXPECT_TRUE(m_view.isScrollAnimating());
    const int target = m_view.scrollTargetFor(120);
    m_view.finishScrollAnimation();
    EXPECT_FALSE(m_view.isScrollAnimating());
    EXPECT_EQ(scrollValue(), target);

    const QRect row = m_view.visualRect(rowIndex(120));
    // The alignment is a share of the free height, not of the whole viewport. With an alignment of
    // 0.25, a viewport of 480 and a row of 80, the top lands at lround(0.25 * 400) = 100.
    const int expectedTop =
        int(std::lround(TranscriptView::scrollAlignment * (m_view.viewport()->height() - row.height())));
    EXPECT_EQ(row.top(), expectedTop);
    // Painting measures rows that stood at estimated heights until now. If the view did not make
    // up for the difference, row 120 would move away from its place.
    settle();
    EXPECT_EQ(m_view.visualRect(rowIndex(120)).top(), expectedTop) << "painting measured rows and moved it";
}

TEST_F(TranscriptViewTest, ScrollsOnlyWhenTheCurrentSegmentIsAnotherOne)
{
    m_view.setTranscript(makeTranscript(200));
    m_view.setPosition(50'000);
    m_view.finishScrollAnimation();
    // Guards the steps below: had nothing scrolled, putting the bar back to 0 would change nothing
    // and the test would prove nothing.
    ASSERT_GT(scrollValue(), 0);

    // The user scrolls away; playback goes on inside the same segment.
    m_view.verticalScrollBar()->setValue(0);
    m_view.setPosition(50'400);
    EXPECT_FALSE(m_view.isScrollAnimating());
    EXPECT_EQ(scrollValue(), 0);

    // Into the silence after it and back: the highlight goes and comes, nothing scrolls.
    m_view.setPosition(50'950);
    EXPECT_EQ(m_view.currentSegment(), std::nullopt);
    // The view must remember 50 as the segment last scrolled to, across the gap. Comparing with
    // the highlight just before, which is none here, would take 50 for a new segment and pull the
    // user back.
    m_view.setPosition(50'500);
    EXPECT_EQ(m_view.currentSegment(), 50);
    EXPECT_FALSE(m_view.isScrollAnimating());
    EXPECT_EQ(scrollValue(), 0);

    // The next segment scrolls.
    m_view.setPosition(51'000);
    EXPECT_EQ(m_view.lastScrolledSegment(), 51);
    m_view.finishScrollAnimation();
    EXPECT_EQ(scrollValue(), m_view.scrollTargetFor(51));
    EXPECT_GT(scrollValue(), 0);
}

TEST_F(TranscriptViewTest, HeldValueDecidesWhatANewTranscriptForgets)
{
    // Held in a variable because the same pointer is handed over twice; a second makeTranscript
    // call would give an equal but different value.
    const auto transcript = makeTranscript(200);
    m_view.setTranscript(transcript);
    m_view.setPosition(80'000);
    m_view.finishScrollAnimation();
    QSignalSpy resets(m_view.segmentModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(m_view.segmentModel(), &QAbstractItemModel::dataChanged);

    // The same pointer changes nothing, not even after the user scrolled away.
    m_view.verticalScrollBar()->setValue(100);
    m_view.setTranscript(transcript);
    EXPECT_FALSE(m_view.isScrollAnimating());
    EXPECT_EQ(scrollValue(), 100);
    EXPECT_EQ(m_view.lastScrolledSegment(), 80);

    // An equal copy is another value: the current segment is brought into view again, and as
    // nothing in it differs, no row reports a change.
    m_view.setTranscript(std::make_shared<Transcript>(*transcript));
    EXPECT_TRUE(m_view.isScrollAnimating());
    m_view.finishScrollAnimation();
    EXPECT_EQ(scrollValue(), m_view.scrollTargetFor(80));
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_TRUE(changes.isEmpty());

    // A translation of one segment, between segments: the scroll position stays and only that
    // row changes.
    m_view.setPosition(80'950);
    // Leaving segment 80 for the gap made its row report a lost highlight; that change is dropped,
    // so that the count of one below belongs to the translation.
    changes.clear();
    const int kept = scrollValue();
    auto translated = std::make_shared<Transcript>(*transcript);
    translated->segments[81].text = QStringLiteral("Okej.");
    m_view.setTranscript(translated);
    // With the new value the view forgets which segment it scrolled to, and at 80'950 ms no
    // segment is current, so there is nothing to scroll to and the position holds.
    EXPECT_EQ(m_view.lastScrolledSegment(), std::nullopt);
    EXPECT_EQ(scrollValue(), kept);
    EXPECT_TRUE(resets.isEmpty());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 81);
    EXPECT_EQ(changes.at(0).at(1).toModelIndex().row(), 81);
    EXPECT_EQ(m_view.segmentModel()->data(rowIndex(81), Qt::DisplayRole).toString(), QStringLiteral("Okej."));

    // Another number of segments starts over.
    m_view.setTranscript(makeTranscript(150));
    // Rows can no longer be matched one to one, 200 against 150, so the model resets once instead
    // of reporting changed rows. At 80'950 ms the new transcript has a gap as well, so no segment
    // becomes current and the list stays at the top.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(scrollValue(), 0);
    EXPECT_EQ(m_view.lastScrolledSegment(), std::nullopt);
    EXPECT_EQ(m_view.currentSegment(), std::nullopt);
}

TEST_F(TranscriptViewTest, ClickOnTheTextSeeksToTheSegmentStart)
{
    m_view.setTranscript(makeTranscript(6));
    QList<qint64> seeks;
    m_view.setSeek([&](qint64 ms) { seeks.append(ms); });

    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.segmentTextRect(2).center());
    EXPECT_EQ(seeks, QList<qint64>{2000});

    // A row cut off by the bottom edge: the click does not scroll it, and seeks to it.
    m_view.setTranscript(makeTranscript(60));
    int cut = -1;
    for (int row = 0; row < 60 && cut < 0; ++row) {
        const QRect text = m_view.segmentTextRect(row);
        // A row counts when more than 8 pixels of its text show above the bottom edge. In a
        // viewport 480 high, text from 460 to 500 qualifies, while text starting at 475 shows too
        // little to click. bottom() is the last pixel inside, so a bottom of 480 is already cut
        // off.
        if (text.top() < m_view.viewport()->height() - 8 && text.bottom() >= m_view.viewport()->height())
            cut = row;
    }
    ASSERT_GE(cut, 0);
    const int before = scrollValue();
    // The centre of the whole text may lie below the viewport, so the click goes to the centre of
    // the part that shows.
    const QRect shown = m_view.segmentTextRect(cut).intersected(m_view.viewport()->rect());
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, shown.center());
    EXPECT_EQ(scrollValue(), before);
    EXPECT_EQ(seeks, (QList<qint64>{2000, qint64(cut) * 1000}));
    seeks = {2000};

    // The avatar is not the text.
    const QRect row = m_view.visualRect(rowIndex(3));
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.top() + 20));
    EXPECT_EQ(seeks, QList<qint64>{2000});

    // Return on the focused row seeks too.
    m_view.setFocus();
    m_view.setCurrentIndex(rowIndex(4));
    QTest::keyClick(&m_view, Qt::Key_Return);
    EXPECT_EQ(seeks, (QList<qint64>{2000, 4000}));

    // Without seeking, clicks and keys do nothing.
    m_view.setSeek({});
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.segmentTextRect(1).center());
    QTest::keyClick(&m_view, Qt::Key_Return);
    EXPECT_EQ(seeks, (QList<qint64>{2000, 4000}));
}

TEST_F(TranscriptViewTest, ArrowKeysWalkTheRowsAndEachRowIsNamed)
{
    m_view.setTranscript(makeTranscript(30));
    m_view.setFocus();
    m_view.setCurrentIndex(rowIndex(0));
    QTest::keyClick(&m_view, Qt::Key_Down);
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_view.currentIndex().row(), 2);
    QTest::keyClick(&m_view, Qt::Key_Up);
    EXPECT_EQ(m_view.currentIndex().row(), 1);
    QTest::keyClick(&m_view, Qt::Key_End);
    EXPECT_EQ(m_view.currentIndex().row(), 29);
    const QRect last = m_view.visualRect(rowIndex(29));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), m_view.viewport()->height() - 1) << "the focused row is brought into view";

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&m_view);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 30);
    QAccessibleInterface* row = list->child(1);
    ASSERT_NE(row, nullptr);
    const Transcript& transcript = *m_view.segmentModel()->transcript();
    // The spoken name joins speaker, start time and text: segment 1 starts at 1000 ms, read as
    // 0:01, and belongs to the second of the three speakers.
    EXPECT_EQ(row->text(QAccessible::Name),
              QStringLiteral("Speaker B, 0:01, ") + transcript.segments.at(1).text);
}

// A rename shows everywhere: every row of the renamed speaker says the new name, to the eye and to
// assistive technology, and a later rename of the same transcript repaints those rows.
TEST_F(TranscriptViewTest, RowsShowTheTranscriptsNameForTheirSpeaker)
{
    auto named = std::make_shared<Transcript>(*makeTranscript(6));
    const QString speakerB = named->segments.at(1).speakerId;
    named->speakerNames = {{speakerB, QStringLiteral("Anna Berg")}};
    m_view.setTranscript(named);
    const TranscriptSegmentModel& model = *m_view.segmentModel();
    // Three speakers take turns, so of rows 0 to 5 the second speaker has 1 and 4, the rows with
    // row % 3 == 1. The others keep the label from their segment.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(model.data(rowIndex(row), TranscriptSegmentModel::SpeakerLabelRole).toString(),
                  row % 3 == 1 ? QStringLiteral("Anna Berg") : named->segments.at(row).speakerLabel)
            << row;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&m_view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->child(4)->text(QAccessible::Name),
              QStringLiteral("Anna Berg, 0:04, ") + named->segments.at(4).text);

    auto renamedAgain = std::make_shared<Transcript>(*named);
    renamedAgain->speakerNames = {{speakerB, QStringLiteral("Anna Lind")}};
    QSignalSpy changed(m_view.segmentModel(), &QAbstractItemModel::dataChanged);
    m_view.setTranscript(renamedAgain);
    // The first-to-last span of each signal is written out as single rows, so the check does not
    // depend on whether neighbouring rows share a signal. One span from 1 to 4 would still fail,
    // as it would add rows 2 and 3.
    QList<int> changedRows;
    for (const QList<QVariant>& arguments : changed)
        for (int row = arguments.at(0).toModelIndex().row(); row <= arguments.at(1).toModelIndex().row(); ++row)
            changedRows.append(row);
    EXPECT_EQ(changedRows, (QList<int>{1, 4}));
    EXPECT_EQ(model.data(rowIndex(4), TranscriptSegmentModel::SpeakerLabelRole).toString(),
              QStringLiteral("Anna Lind"));
}

struct PromptCalls
{
    QStringList offered;
    QList<std::pair<QString, QString>> translated;
    QStringList messages;
};

// One line of the table below: the languages known beforehand, what the faked sheet and name
// lookup answer, and what the view must do with that. The name becomes part of the test's name, so
// it has to be unique and made of letters, digits or underscores.
struct PromptCase
{
    const char* name;
    std::optional<QString> segmentLanguage;
    std::optional<QString> sourceLanguage;
    // None: the sheet is closed without a choice.
    std::optional<QString> picked;
    std::optional<QString> localeName;
    // Language the sheet must be opened with: the segment's, else the source language, else
    // "auto".
    const char* offered;
    bool translates;
    // Shown name in "already in" messages; empty when no message.
    const char* alreadyIn;
};

class TranslatePromptTest : public TranscriptViewTest, public ::testing::WithParamInterface<PromptCase>
{
protected:
    TranslatePromptHooks hooks(const std::optional<QString>& picked, const std::optional<QString>& name)
    {
        TranslatePromptHooks result;
        // The lambda's captures live in the closure, not in the coroutine frame, so a body that
        // suspended would need the closure to stay alive. This one returns without suspending.
        result.pickLanguage = [this, picked](QString current) -> QCoro::Task<std::optional<QString>> {
            m_calls.offered.append(current);
            co_return picked;
        };
        result.localeName = [name](QString) { return name; };
        result.translate = [this](QString segmentId, QString locale) -> QCoro::Task<void> {
            m_calls.translated.append({segmentId, locale});
            co_return;
        };
        result.showMessage = [this](QString message) { m_calls.messages.append(message); };
        return result;
    }

    PromptCalls m_calls;
};

TEST_P(TranslatePromptTest, DoubleClickOffersTheLanguageSheet)
{
    const PromptCase& param = GetParam();
    auto transcript = std::make_shared<Transcript>(*makeTranscript(4));
    transcript->segments[1].language = param.segmentLanguage;
    m_view.setTranscript(transcript);
    m_view.setSourceLanguage(param.sourceLanguage);
    m_view.setTranslatePromptHooks(hooks(param.picked, param.localeName));

    QTest::mouseDClick(m_view.viewport(), Qt::LeftButton, {}, m_view.segmentTextRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_calls.offered.isEmpty(); }));

    EXPECT_EQ(m_calls.offered, QStringList{QString::fromUtf8(param.offered)});
    if (param.translates) {
        // picked is read without a check, so a case that expects a translation must name a
        // language.
        const QList<std::pair<QString, QString>> once = {{QStringLiteral("seg-1"), *param.picked}};
        EXPECT_EQ(m_calls.translated, once);
    } else {
        EXPECT_TRUE(m_calls.translated.isEmpty());
    }
    // Looks at the first character: an empty text means that no message is expected. The pointer
    // itself must not be null.
    if (*param.alreadyIn)
        EXPECT_EQ(m_calls.messages,
                  QStringList{l10n().alreadyInLanguage(QString::fromUtf8(param.alreadyIn))});
    else
        EXPECT_TRUE(m_calls.messages.isEmpty());
}

// A pick equal to the known language apart from case ends in a message: "EN" against "en" shows
// "English". If the name lookup gives nothing, the code is shown upper-cased, "xx" as "XX". With
// neither language known there is nothing to compare, so "de" is translated.
INSTANTIATE_TEST_SUITE_P(
    Choices, TranslatePromptTest,
    ::testing::Values(PromptCase{"OtherLanguageTranslates", QStringLiteral("en"), std::nullopt,
                                 QStringLiteral("sv"), QStringLiteral("Swedish"), "en", true, ""},
                      PromptCase{"SameLanguageInOtherCaseOnlyTells", QStringLiteral("en"), std::nullopt,
                                 QStringLiteral("EN"), QStringLiteral("English"), "en", false, "English"},
                      PromptCase{"UnknownNameShowsTheCodeUpperCased", QStringLiteral("xx"), std::nullopt,
                                 QStringLiteral("xx"), std::nullopt, "xx", false, "XX"},
                      PromptCase{"ClosedSheetDoesNothing", QStringLiteral("en"), std::nullopt, std::nullopt,
                                 QStringLiteral("English"), "en", false, ""},
                      PromptCase{"SourceLanguageWithoutTheSegments", std::nullopt, QStringLiteral("sv"),
                                 QStringLiteral("SV"), QStringLiteral("Swedish"), "sv", false, "Swedish"},
                      PromptCase{"AutoWithoutEither", std::nullopt, std::nullopt, QStringLiteral("de"),
                                 QStringLiteral("German"), "auto", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TranscriptViewTest, NoLanguageSheetMeansNoPrompt)
{
    m_view.setTranscript(makeTranscript(4));
    QStringList messages;
    TranslatePromptHooks hooks;
    // With pickLanguage left empty, the double click must end without a message; the one hook that
    // is set would record it.
    hooks.showMessage = [&](QString message) { messages.append(message); };
    m_view.setTranslatePromptHooks(hooks);
    QTest::mouseDClick(m_view.viewport(), Qt::LeftButton, {}, m_view.segmentTextRect(1).center());
    settle();
    EXPECT_TRUE(messages.isEmpty());
}

TEST(TranscriptViewLifetime, ViewGoneWhileTheSheetIsOpenEndsThePromptQuietly)
{
    useVorlenFonts();
    auto view = std::make_unique<TranscriptView>();
    view->resize(640, 480);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setTranscript(makeTranscript(4));

    SignalGate sheetClosed;
    int sheets = 0;
    int translations = 0;
    TranslatePromptHooks hooks;
    hooks.pickLanguage = [&](QString) -> QCoro::Task<std::optional<QString>> {
        ++sheets;
        // Suspends here until the gate opens, by which time the view is gone. The body touches its
        // captures before suspending and not after, so resuming does not need the closure to
        // exist.
        co_await qCoro(&sheetClosed, &SignalGate::opened);
        co_return QStringLiteral("sv");
    };
    hooks.translate = [&](QString, QString) -> QCoro::Task<void> {
        ++translations;
        co_return;
    };
    view->setTranslatePromptHooks(hooks);
    view->promptTranslation(1);
    view->promptTranslation(2); // a second one while the sheet is open is ignored
    EXPECT_EQ(sheets, 1);

    // The order matters: the view goes first, then the sheet answers "sv". The prompt gets a
    // choice but has no view left, and must end without calling translate.
    view.reset();
    sheetClosed.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(translations, 0);
}

TEST_F(TranscriptViewTest, LongTranscriptIsMeasuredOnlyWhereItIsShown)
{
    m_view.setTranscript(makeTranscript(20'000));
    settle();
    EXPECT_LT(m_view.measuredRowCount(), 100);
    m_view.setPosition(15'000'000);
    m_view.finishScrollAnimation();
    settle();
    // Two stretches have been on screen by now, the start and the surroundings of row 15'000,
    // hence twice the earlier limit. The rows jumped over must stay at estimates.
    EXPECT_LT(m_view.measuredRowCount(), 200);
    EXPECT_EQ(m_view.visualRect(rowIndex(15'000)).top(),
              int(std::lround(TranscriptView::scrollAlignment *
                              (m_view.viewport()->height() - m_view.visualRect(rowIndex(15'000)).height()))));
}

// Rows on screen are measured exactly and follow each other without gaps or overlaps.
void expectShownRowsMeasured(TranscriptView& view)
{
    QStyleOptionViewItem option;
    // The row at the top edge may begin above it, so the walk starts from a rect whose top can be
    // negative.
    const QModelIndex top = view.indexAt(QPoint(1, 0));
    ASSERT_TRUE(top.isValid());
    int row = top.row();
    QRect rect = view.visualRect(top);
    while (rect.top() < view.viewport()->height() && row < view.model()->rowCount()) {
        const QModelIndex index = view.model()->index(row, 0);
        // Text wraps to the width, so the delegate is asked for the height at the viewport's
        // current width.
        option.rect = QRect(0, 0, view.viewport()->width(), 0);
        EXPECT_EQ(rect.height(), view.itemDelegate()->sizeHint(option, index).height()) << "row " << row;
        const QRect next = view.visualRect(view.model()->index(row + 1, 0));
        // After the last row the index is invalid and so is its rect; the loop then ends on the
        // row count.
        if (next.isValid()) {
            EXPECT_EQ(next.top(), rect.bottom() + 1) << "row " << row;
        }
        rect = next;
        ++row;
    }
}

TEST_F(TranscriptViewTest, WhatIsOnScreenStaysPutWhenRowsAboveItAreMeasured)
{
    m_view.setTranscript(makeTranscript(2000));
    QScrollBar* bar = m_view.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    expectShownRowsMeasured(m_view);

    // Scrolling up shows rows that stood at estimates until now.
    for (int step = 0; step < 20; ++step) {
        const QModelIndex top = m_view.indexAt(QPoint(1, 0));
        const int topBefore = m_view.visualRect(top).top();
        bar->setValue(bar->value() - 40);
        // The row that was on top must move by exactly the 40 pixels scrolled. If a row coming in
        // above proved 15 pixels taller than its estimate and the view did not adjust, the old top
        // row would land 55 pixels lower instead.
        EXPECT_EQ(m_view.visualRect(top).top(), topBefore + 40) << "step " << step;
    }
    expectShownRowsMeasured(m_view);

    // Another width measures again.
    m_view.resize(420, 480);
    settle();
    expectShownRowsMeasured(m_view);
}

TEST_F(TranscriptViewTest, PaintsInTheColoursOfTheMoment)
{
    m_view.setTranscript(makeTranscript(3));
    m_view.setPosition(200'000); // past the end: nothing highlighted
    const QPoint empty(m_view.viewport()->width() - 20, m_view.viewport()->height() - 5);
    // The current colours are shared by the whole test program, so the earlier ones are kept and
    // put back before the checks.
    const VorlenColors before = currentVorlenColors();
    setCurrentVorlenColors(VorlenColors::light());
    const QImage light = m_view.viewport()->grab().toImage();
    setCurrentVorlenColors(before);
    const QImage dark = m_view.viewport()->grab().toImage();
    EXPECT_EQ(light.pixelColor(empty).rgb(), VorlenColors::light().background().rgb());
    EXPECT_EQ(dark.pixelColor(empty).rgb(), before.background().rgb());

    // The highlight sits behind the current row.
    m_view.setPosition(1000);
    const QRect row = m_view.visualRect(rowIndex(1));
    const QImage highlighted = m_view.viewport()->grab().toImage();
    EXPECT_NE(highlighted.pixelColor(row.right() - 14, row.center().y()).rgb(), before.background().rgb());
}

struct LetterCase
{
    const char* label;
    const char* letter;
};

class AvatarLetter : public ::testing::TestWithParam<LetterCase>
{};

TEST_P(AvatarLetter, FirstCharacterOfTheFirstWordUpperCased)
{
    EXPECT_EQ(TranscriptSegmentDelegate::avatarLetter(QString::fromUtf8(GetParam().label)),
              QString::fromUtf8(GetParam().letter));
}

// Unlike the initials of the participants row, a label of two words gives one letter: "  bob
// smith" gives "B". The last label starts with a character of four UTF-8 bytes, which takes two
// QChars; cutting after the first would leave half a character. The x after \x80 is no hex digit,
// so it ends the escape and is the label's second character.
INSTANTIATE_TEST_SUITE_P(Labels, AvatarLetter,
                         ::testing::Values(LetterCase{"Speaker A", "S"}, LetterCase{"  bob smith", "B"},
                                           LetterCase{"émile", "É"}, LetterCase{"", "?"},
                                           LetterCase{" \t ", "?"},
                                           LetterCase{"\xF0\x9D\x90\x80x", "\xF0\x9D\x90\x80"}));

} // namespace
} // namespace vorlen::test
