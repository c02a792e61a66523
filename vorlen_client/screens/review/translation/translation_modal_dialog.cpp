/*
 * Puts a TranslatePanel into a dialog and owns the data the panel shows. A changed choice is
 * written to m_data, shown through setData() and then passed to the caller's callback, without
 * waiting for an answer. A translation takes longer: it marks the data busy, runs as a coroutine
 * bound to the dialog and clears the mark when the task ends.
 */
#include "vorlen_client/screens/review/translation/translation_modal_dialog.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/translation/vorlen_locale.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

TranslationModalDialog::TranslationModalDialog(TranslatePanel::Data data, Callbacks callbacks,
                                               QWidget* parent)
    : QDialog(parent), m_callbacks(std::move(callbacks)), m_data(std::move(data))
{
    setObjectName(QStringLiteral("translationDialog"));
    setMaximumWidth(maxWidth);
    setMinimumWidth(360);
    auto* title = new QLabel;
    setThemeRole(title, "dialogTitle");
    auto* close = new IconButton(QStringLiteral("close"), 20);
    close->setObjectName(QStringLiteral("closeTranslationButton"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close);

    // The callbacks look up m_panel when they run, so they can be made before the panel that
    // receives them.
    TranslatePanel::Callbacks panelCallbacks;
    panelCallbacks.onLocaleChanged = [this](const QString& locale) {
        m_data.activeLocale = locale;
        // The screen turns full translation off for the transcript's own language.
        if (isSourceLocale(locale, m_data.sourceLanguage))
            m_data.fullTranslation = false;
        // With source "en" and full translation on, choosing "en" shows that switch off and
        // disabled. The panel does not report this as a toggle, so the caller is told only of the
        // new locale.
        m_panel->setData(m_data);
        if (m_callbacks.setActiveLocale)
            m_callbacks.setActiveLocale(locale);
    };
    panelCallbacks.onFullTranslationChanged = [this](bool on) {
        // The copy has to take the new value, or the next setData() would turn the switch back.
        m_data.fullTranslation = on;
        m_panel->setData(m_data);
        if (m_callbacks.setFullTranslatedMode)
            m_callbacks.setFullTranslatedMode(on);
    };
    panelCallbacks.onShowTranslationsChanged = [this](bool on) {
        m_data.showTranslations = on;
        m_panel->setData(m_data);
        if (m_callbacks.setShowTranslations)
            m_callbacks.setShowTranslations(on);
    };
    panelCallbacks.onTranslate = [this](const QString& locale) { translate(locale); };
    m_panel = new TranslatePanel(std::move(panelCallbacks));
    m_panel->setData(m_data);

    // Only the panel scrolls; the title and the close button stay in view above it.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addLayout(header);
    layout->addWidget(scroll, 1);
    relabelOnLanguageChange(this, [title, close] {
        title->setText(l10n().translation());
        close->setLabel(l10n().close());
    });
}

void TranslationModalDialog::translate(const QString& locale)
{
    if (m_data.busy || !m_callbacks.translateMeeting)
        return;
    // Set before the task starts, so that the button is disabled and a second request returns
    // early above.
    m_data.busy = true;
    m_panel->setData(m_data);
    // The lambda captures nothing and gets its values as parameters: those are copied into the
    // coroutine, while captures would vanish with the lambda object at the end of this statement.
    runOwned(this,
             [](TranslationModalDialog* self, std::function<QCoro::Task<void>(QString)> translate,
                QString locale) -> QCoro::Task<void> {
                 co_await whileAlive(self, callHeld(std::move(translate), std::move(locale)));
                 // This uses the dialog after a wait, and so relies on whileAlive() not resuming
                 // here once the dialog is gone.
                 self->m_data.busy = false;
                 self->m_panel->setData(self->m_data);
             }(this, m_callbacks.translateMeeting, locale));
}

TranslationModalDialog* showTranslationModal(QWidget* parent, TranslatePanel::Data data,
                                             TranslationModalDialog::Callbacks callbacks)
{
    auto* dialog = new TranslationModalDialog(std::move(data), std::move(callbacks), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not block, so the caller gets the pointer while the dialog is showing; it must
    // not be used after the dialog has closed.
    dialog->open();
    return dialog;
}

} // namespace vorlen
