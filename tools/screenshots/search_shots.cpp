/*
 * Takes the pictures of searching inside transcripts: the hits on the home screen, and the review
 * opened from one of them. It starts from the home screen, waits for the transcript index, and
 * drives the search field and the hit list as a user would with the keyboard. Afterwards it
 * returns to the home screen and empties the search, because shootHome goes on to use the meeting
 * list there.
 */
#include "tools/screenshots/screen_shooter.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/transcript_index_filler.h"
#include "vorlen_client/screens/home/home_screen.h"
#include "vorlen_client/screens/home/transcript_hit_list.h"
#include "vorlen_client/screens/home/transcript_hits_model.h"
#include "vorlen_client/screens/home/transcript_hits_section.h"
#include "vorlen_client/screens/review/review_screen.h"
#include "vorlen_client/screens/review/review_screen_state.h"
#include "vorlen_client/shell/desktop_search_field.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <cstdio>

namespace vorlen {

namespace {

// Said in the demo's budget meeting and its planning meeting, and in no meeting's name.
const char* const kSearched = "launch";

} // namespace

bool ScreenShooter::shootTranscriptSearch(QMainWindow& window, ProviderContainer& container)
{
    auto* home = dynamic_cast<HomeScreen*>(router(container).currentPage());
    if (!home) {
        std::fprintf(stderr, "screenshots: the home screen is not shown\n");
        return false;
    }
    const TranscriptIndexFiller& filler = container.read(transcriptIndexFillerProvider);
    // Both halves are needed: before filling begins, isFilling is false as well, and the count
    // alone could be reached halfway through. Filling may take longer than a screen change, hence
    // 60 seconds instead of the default 15.
    if (!settleUntil([&] { return filler.readyCount() > 0 && !filler.isFilling(); }, 60000)) {
        std::fprintf(stderr, "screenshots: the transcript index was not filled\n");
        return false;
    }
    QLineEdit* field = home->searchField()->lineEdit();
    field->setText(QString::fromLatin1(kSearched));
    // setText does not emit this signal, so it is raised by hand to stand for the Enter key.
    emit field->returnPressed();
    TranscriptHitsSection* section = home->transcriptHits();
    if (!settleUntil([&] { return section->isVisible() && section->model()->rowCount() > 1; })) {
        std::fprintf(stderr, "screenshots: the search found nothing in the transcripts\n");
        // The search is undone on failure too, so the following steps find the list unfiltered.
        field->clear();
        emit field->returnPressed();
        return false;
    }
    bool ok = save(window, QStringLiteral("home-transcript-hits"));

    // The first hit said by someone: the review opens at that moment, its segment highlighted.
    int row = 0;
    // Stops at the first segment hit, or at rowCount when there is none; the review picture is
    // then left out without counting as a failure.
    while (row < section->model()->rowCount() &&
           section->model()->hits()[row].kind != TranscriptHitKind::segment)
        ++row;
    if (row < section->model()->rowCount()) {
        TranscriptHitList* list = section->list();
        list->setCurrentIndex(section->model()->index(row, 0));
        QKeyEvent open(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack, and the router
        // is expected to show the review right after.
        QCoreApplication::sendEvent(list, &open);
        if (auto* review = dynamic_cast<ReviewScreen*>(router(container).currentPage())) {
            // First the review has to leave its loading page, then its start position has to be
            // cleared. Only then is the picture taken.
            ok = settleUntil([review] { return review->bodyPages()->currentIndex() != 0; }) &&
                 settleUntil([review] { return !review->state().startPosition().has_value(); }) &&
                 save(window, QStringLiteral("review-at-transcript-hit")) && ok;
            router(container).pop();
        } else {
            std::fprintf(stderr, "screenshots: the hit did not open the review\n");
            ok = false;
        }
    }
    field->clear();
    emit field->returnPressed();
    // The result is ignored: this only gives the section time to disappear.
    settleUntil([section] { return !section->isVisible(); });
    return ok;
}

} // namespace vorlen
