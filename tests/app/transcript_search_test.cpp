// Finding what was said from the home screen's search, landing in the review at that moment, and
// the review of a kept meeting while the server cannot be reached.

#include "app_test_fixture.h"
#include "vorlen_client/app_router.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/library/transcript_index_filler.h"
#include "vorlen_client/providers/take_running.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/home/transcript_hit_list.h"
#include "vorlen_client/screens/home/transcript_hits_model.h"
#include "vorlen_client/screens/home/transcript_hits_section.h"
#include "vorlen_client/screens/review/chat_input.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/screens/review/summary/summary_tab_view.h"
#include "vorlen_client/screens/review/transcript/speaker_names_panel.h"
#include "vorlen_client/screens/review/transcript/transcript_segment_model.h"
#include "vorlen_client/screens/review/transcript/transcript_view.h"
#include "vorlen_client/services/local_store/account_store.h"
#include "vorlen_client/services/local_store/local_bundle_store.h"
#include "vorlen_client/services/playback/meeting_playback_controller.h"
#include "vorlen_client/services/playback/mpv_media_player.h"
#include "vorlen_client/shell/desktop_search_field.h"
#include "vorlen_models/meeting_bundle.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vorlen::test {
namespace {

using nlohmann::json;

// Fixture with one account, used both by the client in the container and, through m_token, for
// direct calls to the server. Meetings are made on the server, and the index filler has to bring
// them into the local index before a search can find them, so most tests wait for filled() first.
class TranscriptSearchTest : public AppTest
{
protected:
    TranscriptSearchTest() : m_container(makeContainer())
    {
        // mpv's null output lets playback run, with its position, on a machine without a sound
        // device. It is set before any review is opened.
        MpvMediaPlayer::setAudioOutput(QStringLiteral("null"));
        m_token = signIn(*m_container, "search@example.test").toStdString();
    }
    ~TranscriptSearchTest() override { m_container.reset(); }

    Router& router() { return m_container->read(appRouterProvider).router(); }
    TranscriptIndexFiller& filler() { return m_container->read(transcriptIndexFillerProvider); }
    // A null body means that none is sent. A status of 300 or more is recorded as a failure, yet
    // the body is still returned and the test goes on.
    json call(const std::string& method, const std::string& path, const json& body = nullptr)
    {
        const auto reply = body.is_null() ? m_server.call(method, path, m_token)
                                          : m_server.call(method, path, m_token, body);
        EXPECT_LT(reply.status, 300) << method << ' ' << path << ": " << reply.raw;
        return reply.body;
    }
    // The variant chooses the content that the server's test route gives the meeting,
    // independently of the name: "Design review" and "Design" below both use variant 1, the one
    // with the usability test in seg_6.
    QString createMeeting(const std::string& name, int variant)
    {
        const json created = call("POST", "/v1/meetings",
                                  {{"displayName", name},
                                   {"folderId", nullptr},
                                   {"includeCamera", false},
                                   {"includeSystemAudio", false}});
        const std::string id = created.value("id", "");
        call("POST", "/__test/process/" + id + "/complete", {{"status", "ready"}, {"variant", variant}});
        return QString::fromStdString(id);
    }
    // Does not navigate: the router must already be on the home screen, as it is after signing in.
    HomeScreen& home()
    {
        router().view()->resize(1280, 820);
        router().view()->show();
        auto* screen = dynamic_cast<HomeScreen*>(router().currentPage());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // The text is put in as a whole and then submitted with Return, as a user would end the input.
    void searchFor(HomeScreen& screen, const QString& text)
    {
        QLineEdit* field = screen.searchField()->lineEdit();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Both counts are compared with the expected number and not just with each other, since 0 of
    // 0, before the filler knows of any meeting, would otherwise pass as filled.
    bool filled(int ready)
    {
        return waitUntil([&] { return filler().readyCount() == ready && filler().indexedCount() == ready; });
    }
    // The row of the hit in the design review's sixth segment.
    int segmentRow(const TranscriptHitsModel& model, const QString& segmentId)
    {
        // Hits of other kinds, such as those from a summary, are passed over even when they belong
        // to the same meeting. The result is -1 while the segment is not in the list, which lets a
        // caller poll until it appears.
        for (int row = 0; row < model.hits().size(); ++row) {
            if (model.hits()[row].kind == TranscriptHitKind::segment && model.hits()[row].segmentId == segmentId)
                return row;
        }
        return -1;
    }
    // The review shows the segment at the playback position highlighted, and that position is
    // the segment's start.
    void expectAtSegment(ReviewScreen& review, int segmentIndex, qint64 startMs)
    {
        // A failed ASSERT leaves only this helper; the failure is recorded, but the calling test
        // carries on. The index counts from zero, so seg_6 is row 5 and seg_4 is row 3.
        ASSERT_TRUE(waitUntil([&] { return review.playback().positionMs() == startMs; }))
            << review.playback().positionMs();
        QAbstractItemModel* segments = review.transcriptView()->model();
        // The number of rows is checked first because the transcript may still be loading when the
        // position is already right.
        ASSERT_TRUE(waitUntil([&] {
            return segments->rowCount() > segmentIndex &&
                   segments->index(segmentIndex, 0).data(TranscriptSegmentModel::CurrentRole).toBool();
        }));
        // Every row is looked at, so a second highlighted segment fails as surely as a missing
        // one.
        for (int row = 0; row < segments->rowCount(); ++row) {
            EXPECT_EQ(segments->index(row, 0).data(TranscriptSegmentModel::CurrentRole).toBool(), row == segmentIndex)
                << row;
        }
    }

    std::unique_ptr<ProviderContainer> m_container;
    std::string m_token;
};

TEST_F(TranscriptSearchTest, AHitShowsWhereTheWordsWereSaidAndOpensTheReviewAtThatMoment)
{
    createMeeting("Budget", 0);
    const QString design = createMeeting("Design review", 1);
    HomeScreen& screen = home();
    ASSERT_TRUE(filled(2));

    // The quotation marks are part of the search text and ask for the phrase, unlike the loose
    // words in the next test.
    searchFor(screen, QStringLiteral("\"usability test\""));
    TranscriptHitsSection* section = screen.transcriptHits();
    ASSERT_TRUE(waitUntil([&] { return section->isVisibleTo(&screen) && section->model()->rowCount() > 0; }));
    EXPECT_EQ(section->findChild<QLabel*>(QStringLiteral("transcriptHitsTitle"))->text(), l10n().inTranscripts());
    TranscriptHitsModel& model = *section->model();
    const int row = segmentRow(model, QStringLiteral("seg_6"));
    ASSERT_GE(row, 0);
    // A copy, so that it stays as it was if the model's list changes later.
    const TranscriptHit hit = model.hits()[row];
    EXPECT_EQ(hit.meetingId, design);

    // What assistive technology reads: meeting, speaker, time and the words.
    const QString name = model.index(row, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Design review, ") + hit.speakerName)) << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("usability test"))) << name.toStdString();
    // Filling the index has also left the meeting's bundle in the local store. The expected time
    // is taken from there and not from the hit, so that the two are checked against each other;
    // the size check guards the access to the sixth segment.
    const std::optional<MeetingBundle> kept = m_container->read(accountStoreProvider).bundles()->load(design);
    ASSERT_TRUE(kept && kept->transcript && kept->transcript->segments.size() > 5);
    const TranscriptSegment segment = kept->transcript->segments[5];
    // The time is written as minutes and seconds of two digits each, rounded down: 83500 ms would
    // give 1 and 83 % 60 = 23, so "01:23".
    EXPECT_TRUE(name.contains(QStringLiteral("%1:%2")
                                  .arg(segment.startMs / 60000, 2, 10, QLatin1Char('0'))
                                  .arg((segment.startMs / 1000) % 60, 2, 10, QLatin1Char('0'))))
        << name.toStdString();

    // Each row fits the list's width, also after the window narrows, so that the time at its end
    // is not cut off.
    TranscriptHitList* list = section->list();
    // The rectangle is valid only once the list has laid out the row.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->visualRect(model.index(row, 0)).isValid(); }));
    router().view()->resize(1000, 820);
    // The smaller window takes effect on the list a little later; measuring before the viewport
    // has shrunk would test the old width.
    ASSERT_TRUE(waitUntil([&] { return list->viewport()->width() < 800; })) << list->viewport()->width();
    // Delivers layout work that is still queued, so that the rectangle below belongs to the new
    // width.
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(list->visualRect(model.index(row, 0)).right(), list->viewport()->rect().right());
    // A maximum of 0 means that there is nothing to scroll to sideways.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);

    // By keyboard: the hit opens the review, its segment highlighted, playback at its start.
    list->setFocus();
    // Return acts on the current row, so the hit is made current first. The page is read straight
    // after the key, so the review must open within that event.
    list->setCurrentIndex(model.index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    auto* review = dynamic_cast<ReviewScreen*>(router().currentPage());
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->state().meetingId(), design);
    expectAtSegment(*review, 5, segment.startMs);
}

TEST_F(TranscriptSearchTest, AClickOnAHitOpensTheReviewAtItsSegment)
{
    const QString release = createMeeting("Release", 2);
    HomeScreen& screen = home();
    ASSERT_TRUE(filled(1));
    searchFor(screen, QStringLiteral("pair sam"));
    TranscriptHitsSection* section = screen.transcriptHits();
    // Words in any order; the summary's action item may hold them too, but one segment does.
    ASSERT_TRUE(waitUntil([&] { return segmentRow(*section->model(), QStringLiteral("seg_4")) >= 0; }));
    const QList<TranscriptHit>& hits = section->model()->hits();
    // Only hits of the segment kind are counted, so a summary hit beside them does not disturb the
    // result.
    EXPECT_EQ(std::count_if(hits.begin(), hits.end(),
                            [](const TranscriptHit& found) { return found.kind == TranscriptHitKind::segment; }),
              1);
    const int row = segmentRow(*section->model(), QStringLiteral("seg_4"));
    // Copied before the review opens, as its start time is needed afterwards.
    const TranscriptHit hit = hits[row];

    TranscriptHitList* list = section->list();
    const QModelIndex at = list->model()->index(row, 0);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->visualRect(at).isValid(); }));
    // A row outside the visible part cannot be clicked, so the list scrolls to it first, and the
    // rectangle is asked for again afterwards because scrolling moves it.
    list->scrollTo(at);
    // visualRect is given in the viewport's coordinates, so the click has to go to the viewport
    // and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
    auto* review = dynamic_cast<ReviewScreen*>(router().currentPage());
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->state().meetingId(), release);
    expectAtSegment(*review, 3, hit.startMs);
    // One click, one review.
    router().pop();
    EXPECT_NE(dynamic_cast<HomeScreen*>(router().currentPage()), nullptr);
}

TEST_F(TranscriptSearchTest, WhileTheIndexIsFilledTheSectionSaysHowFarItHasGot)
{
    // A running take pauses the filler. It is set before the meetings exist, so both become ready
    // while none is indexed and the state 0 of 2 holds still for the checks.
    m_container->read(takeRunningProvider).set(true);
    createMeeting("Budget", 0);
    createMeeting("Design", 1);
    HomeScreen& screen = home();
    ASSERT_TRUE(waitUntil([&] { return filler().readyCount() == 2; }));
    searchFor(screen, QStringLiteral("budget"));
    auto* status = screen.transcriptHits()->findChild<QLabel*>(QStringLiteral("transcriptIndexStatus"));
    ASSERT_TRUE(waitUntil([&] { return status->isVisibleTo(&screen); }));
    EXPECT_TRUE(status->text().contains(l10n().transcriptIndexProgress(0, 2))) << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(l10n().transcriptIndexPaused())) << status->text().toStdString();
    // The checks above compare with the catalog only; this one pins the English words themselves.
    EXPECT_EQ(l10n().transcriptIndexProgress(0, 2), QStringLiteral("Indexed 0 of 2 meetings"));

    // The search is not entered again: once the take ends, the filler goes on and the hits for the
    // text already in the field must appear by themselves.
    m_container->read(takeRunningProvider).set(false);
    ASSERT_TRUE(waitUntil([&] { return screen.transcriptHits()->model()->rowCount() > 0; }));
    ASSERT_TRUE(filled(2));
    // When all is indexed the status goes away altogether, instead of staying with "2 of 2".
    EXPECT_FALSE(status->text().contains(l10n().transcriptIndexProgress(2, 2)));
    EXPECT_FALSE(status->isVisibleTo(&screen)) << status->text().toStdString();
}

TEST_F(TranscriptSearchTest, AKeptMeetingOpensReadOnlyWhenTheServerCannotBeReached)
{
    const QString design = createMeeting("Design", 1);
    home();
    // The index must be filled before the fault is set, because that is what leaves a copy of the
    // meeting on this device; afterwards it could not be fetched.
    ASSERT_TRUE(filled(1));

    // The pattern is anchored at both ends, so only the GET of this one meeting is dropped, while
    // the list and longer paths below the meeting are still answered.
    ASSERT_EQ(m_server.call("POST", "/__test/faults", "",
                            json{{"method", "GET"}, {"path", "^/v1/meetings/" + design.toStdString() + "$"},
                                 {"drop", true}, {"count", -1}})
                  .status,
              201);
    router().push(QStringLiteral("/review/") + design + QStringLiteral("?at=0"));
    auto* review = dynamic_cast<ReviewScreen*>(router().currentPage());
    ASSERT_NE(review, nullptr);
    // The request is dropped, so this value can only be the kept copy.
    ASSERT_TRUE(waitUntil([&] { return review->state().bundle().value.has_value(); }));
    EXPECT_TRUE(review->state().isOfflineCopy());
    ASSERT_TRUE(waitUntil([&] { return review->offlineBanner()->isVisibleTo(review); }));
    auto* text = review->offlineBanner()->findChild<QLabel*>(QStringLiteral("offlineBannerText"));
    EXPECT_EQ(text->text(), l10n().offlineReviewBanner());
    // What would need the server is switched off: the chat, the speaker names and the translation.
    EXPECT_FALSE(review->chatInput()->isEnabled());
    EXPECT_FALSE(review->speakerNamesPanel()->isEnabled());
    EXPECT_FALSE(review->findChild<QWidget*>(QStringLiteral("translationButton"))->isEnabled());
    // What is read stays readable: the summary scrolls and folds as online.
    EXPECT_TRUE(review->summaryTab()->isEnabled());
    // The transcript reads as it was kept.
    EXPECT_EQ(review->transcriptView()->model()->rowCount(), review->state().bundle().value->transcript->segments.size());

    // Back online: the next bundle ends the read-only copy.
    ASSERT_EQ(m_server.call("DELETE", "/__test/faults").status, 200);
    // The fault has to be gone before this, as marking the bundle stale makes the review fetch it
    // again and that request would be dropped too.
    review->state().markBundleStale();
    ASSERT_TRUE(waitUntil([&] { return !review->state().isOfflineCopy(); }));
    ASSERT_TRUE(waitUntil([&] { return !review->offlineBanner()->isVisibleTo(review); }));
    EXPECT_TRUE(review->chatInput()->isEnabled());
    EXPECT_TRUE(review->speakerNamesPanel()->isEnabled());
}

} // namespace
} // namespace vorlen::test
