// The translation controls offscreen: the panel, the dialog and the language sheet.

#include "qt_printers.h"
#include "run_task.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/translation/translate_language_sheet.h"
#include "vorlen_client/screens/review/translation/translate_panel.h"
#include "vorlen_client/screens/review/translation/translated_badge_delegate.h"
#include "vorlen_client/screens/review/translation/translation_modal_dialog.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QComboBox>
#include <QCoroSignal>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// The source is fixed at "en", so an active locale other than English gives a pair that can be
// translated. The translated codes are passed on exactly as given, duplicates included, which the
// chip test relies on.
TranslatePanel::Data data(const char* active, QStringList translated = {})
{
    TranslatePanel::Data d;
    d.sourceLanguage = QStringLiteral("en");
    d.activeLocale = QString::fromLatin1(active);
    d.translatedLocales = std::move(translated);
    return d;
}

// Finds the row by its stored code, not by its shown name. For a code the picker does not hold,
// findData gives -1 and itemData an invalid QVariant, so the answer is an empty string, just as
// for a row without a badge.
QString badgeOf(TranslatePanel& panel, const char* code)
{
    QComboBox* picker = panel.localePicker();
    return picker->itemData(picker->findData(QString::fromLatin1(code)), TranslatedBadgeDelegate::badgeRole)
        .toString();
}

TEST(TranslatePanel, TheSourceLanguageInAnyCaseCannotBeTranslatedInto)
{
    TranslatePanel panel({});
    // "EN" has to match the source "en" despite the case, and the picker still has to land on its
    // lower-case row, as the last check of this block shows.
    panel.setData(data("EN"));
    EXPECT_FALSE(panel.translateButton()->isEnabled());
    EXPECT_FALSE(panel.fullTranslationSwitch()->isEnabled());
    EXPECT_TRUE(panel.showTranslationsSwitch()->isEnabled());
    EXPECT_EQ(panel.hint()->text(), QStringLiteral("Selected locale matches the source transcript."));
    EXPECT_EQ(panel.localePicker()->currentData().toString(), QStringLiteral("en"));

    // The same panel gets new data, so this also proves that the disabled button and the hint are
    // undone by a later setData and not just set once.
    panel.setData(data("sv"));
    EXPECT_TRUE(panel.translateButton()->isEnabled());
    EXPECT_EQ(panel.translateButton()->text(), QStringLiteral("Translate to Swedish"));
    EXPECT_EQ(panel.hint()->text(),
              QStringLiteral("Click a phrase to jump to that moment. Double-click to translate."));
}

TEST(TranslatePanel, TranslatedLocalesGetOneChipEachAndABadgeInTheList)
{
    QStringList chosen;
    // A chip click reports through the first callback; the other three stay empty, so nothing that
    // needs them may be triggered here.
    TranslatePanel panel({[&chosen](QString code) { chosen << code; }, {}, {}, {}});
    // "sv" comes twice but yields one chip, and the order of first appearance is kept: sv at index
    // 0, de at index 1.
    panel.setData(data("de", {QStringLiteral("sv"), QStringLiteral("de"), QStringLiteral("sv")}));
    const QList<QPushButton*> chips = panel.chips();
    // An ASSERT, because the lines below index into the list and would read past its end if a chip
    // were missing.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("Swedish"));
    EXPECT_FALSE(chips[0]->isChecked());
    EXPECT_TRUE(chips[1]->isChecked()) << "the active locale's chip is highlighted";
    EXPECT_EQ(badgeOf(panel, "sv"), QStringLiteral("Translated"));
    EXPECT_EQ(badgeOf(panel, "de"), QStringLiteral("Translated"));
    EXPECT_TRUE(badgeOf(panel, "fr").isEmpty());
    chips[0]->click();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("sv")});
}

TEST(TranslatePanel, AnUnknownSourceShowsInCapitalsAndNoSourceMeansNoSourceLocale)
{
    TranslatePanel panel({});
    TranslatePanel::Data d = data("en");
    d.sourceLanguage = QStringLiteral("en-us");
    panel.setData(d);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("translateSource"))->text(),
              QStringLiteral("Source: EN-US"));
    d.sourceLanguage.reset();
    panel.setData(d);
    // isHidden rather than isVisible: the panel itself is never shown, so isVisible would be false
    // for the label in either case.
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("translateSource"))->isHidden());
    // With no source there is nothing for "en" to match, so the locale refused in the first test
    // is accepted as a target here.
    EXPECT_TRUE(panel.translateButton()->isEnabled());
}

TEST(TranslatePanel, NamesTheSourceInTheDisplayLanguage)
{
    TranslatePanel panel({});
    TranslatePanel::Data d = data("en");
    d.sourceLanguage = QStringLiteral("de");
    // The display language is shared with the other tests, which compare English text, so it goes
    // back to English before anything is checked. The Swedish text is kept in a local because the
    // second setData rewrites the same label.
    setL10nLocale(QLocale(QLocale::Swedish));
    panel.setData(d);
    const QString swedish = panel.findChild<QLabel*>(QStringLiteral("translateSource"))->text();
    setL10nLocale(QLocale(QLocale::English));
    panel.setData(d);
    EXPECT_EQ(swedish, QStringLiteral("Källa: DE"));
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("translateSource"))->text(),
              QStringLiteral("Source: DE"));
}

TEST(TranslationModalDialog, KeepsItsOwnChoicesAndWaitsForTheTranslation)
{
    QStringList locales;
    QList<bool> fullModes;
    int translations = 0;
    SignalGate finished;
    TranslationModalDialog::Callbacks callbacks;
    callbacks.setActiveLocale = [&locales](QString locale) { locales << locale; };
    callbacks.setFullTranslatedMode = [&fullModes](bool on) { fullModes << on; };
    // A coroutine that counts the call and then stays suspended until the gate opens, so the test
    // decides how long the translation runs. The counter and the gate are declared before the
    // dialog and therefore outlive it.
    callbacks.translateMeeting = [&translations, &finished](QString) -> QCoro::Task<void> {
        ++translations;
        co_await qCoro(&finished, &SignalGate::opened);
    };
    TranslatePanel::Data start = data("sv");
    start.fullTranslation = true;
    TranslationModalDialog dialog(start, std::move(callbacks));
    TranslatePanel* panel = dialog.panel();

    // click() runs the handler at once, up to the first suspension, so the busy state can be
    // checked without running the event loop.
    panel->translateButton()->click();
    EXPECT_TRUE(panel->data().busy);
    EXPECT_FALSE(panel->translateButton()->isEnabled());
    // click() does nothing on a disabled button, so the count stays at 1.
    panel->translateButton()->click();
    EXPECT_EQ(translations, 1) << "one translation at a time";
    finished.open();
    // Runs the event loop until the dialog has seen the end of the task; after the default timeout
    // of five seconds it gives false and the check fails.
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->data().busy; }));
    EXPECT_TRUE(panel->translateButton()->isEnabled());

    // Choosing the transcript's own language turns full translation off in the dialog too.
    QComboBox* picker = panel->localePicker();
    picker->setCurrentIndex(picker->findData(QStringLiteral("en")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    emit picker->activated(picker->currentIndex());
    EXPECT_EQ(locales, QStringList{QStringLiteral("en")});
    EXPECT_FALSE(panel->data().fullTranslation);
    EXPECT_FALSE(panel->fullTranslationSwitch()->isChecked());
    EXPECT_TRUE(fullModes.isEmpty()) << "the screen turns it off by its own rule";
}

TEST(TranslateLanguageSheet, FiltersAsTypedAndAnswersWithTheChosenCode)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Opens a sheet, queues the given action for the next turn of the event loop and then runs the
    // task to its end. The action can be captured by reference because this call does not return
    // before the task is done.
    auto chosen = [&window](const std::function<void(TranslateLanguageSheet&)>& act) {
        auto task = showTranslateLanguageSheet(&window, QStringLiteral("en"));
        auto* sheet = window.findChild<TranslateLanguageSheet*>();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which this lambda,
        // having a result, does not allow.
        EXPECT_NE(sheet, nullptr);
        // Acted on inside the wait: a task already finished before the wait would never be seen to end.
        QTimer::singleShot(0, sheet, [sheet, &act] { act(*sheet); });
        return test::runTask(std::move(task));
    };
    EXPECT_EQ(chosen([](TranslateLanguageSheet& sheet) {
                  EXPECT_EQ(sheet.height(), 420);
                  // The unfiltered list holds the whole table of 81 languages, the source language
                  // passed in included.
                  EXPECT_EQ(sheet.list()->count(), 81);
                  // "sw" is the code of Swahili and the start of the name Swedish. Sorted by name,
                  // Swahili is row 0 and Swedish row 1, so a click on row 1 must answer "sv".
                  QTest::keyClicks(sheet.searchField(), QStringLiteral("sw"));
                  ASSERT_EQ(sheet.list()->count(), 2);
                  EXPECT_EQ(sheet.list()->item(0)->text(), QStringLiteral("Swahili\nSW"));
                  emit sheet.list()->itemClicked(sheet.list()->item(1));
              }),
              QStringLiteral("sv"));
    EXPECT_EQ(chosen([](TranslateLanguageSheet& sheet) { sheet.reject(); }), std::nullopt)
        << "dismissing chooses nothing";
}

} // namespace
} // namespace vorlen
