/*
 * Shows a failed processing run as a title, an optional reason and a retry button that has a
 * spinner laid inside it. The hidden flag of the spinner is the retry state: setRetrying changes
 * it and showRetryIcon derives the icon from it, so the spinner has to change first. Texts and
 * icon are set again when the language, palette or style changes.
 */
#include "vorlen_client/screens/review/processing_error_card.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

ProcessingErrorCard::ProcessingErrorCard(std::function<void()> onRetry, QWidget* parent)
    : QFrame(parent), m_title(new QLabel), m_message(new QLabel), m_retry(new QPushButton),
      m_spinner(new BusySpinner(16))
{
    setObjectName(QStringLiteral("processingErrorCard"));
    setThemeRole(this, "errorCard");
    m_title->setFont(VorlenTextTheme::sectionTitle({}).font());
    m_message->setObjectName(QStringLiteral("processingErrorMessage"));
    m_message->setWordWrap(true);
    QFont small = m_message->font();
    small.setPixelSize(13);
    m_message->setFont(small);
    setThemeRole(m_message, "muted");

    m_retry->setObjectName(QStringLiteral("retryProcessingButton"));
    setThemeRole(m_retry, "filled");
    m_retry->setIconSize(QSize(18, 18));
    // The spinner stands where the icon was while a retry runs.
    auto* buttonRow = new QHBoxLayout(m_retry);
    buttonRow->setContentsMargins(16, 0, 0, 0);
    buttonRow->addWidget(m_spinner);
    buttonRow->addStretch();
    // The explicit hide makes isHidden() true, which showRetryIcon reads as no retry running.
    m_spinner->hide();
    connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] { onRetry(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_retry, 0, Qt::AlignLeft);
    relabelOnLanguageChange(this, [this] { relabel(); });
}

void ProcessingErrorCard::relabel()
{
    const VorlenL10n texts = l10n();
    m_title->setText(texts.processingFailed());
    // Room on the left for the icon or the spinner inside the button.
    m_retry->setText(texts.retryProcessing());
    showRetryIcon();
}

void ProcessingErrorCard::showRetryIcon()
{
    // isVisible() would not do: it is also false while the card or a parent is not shown, and
    // would bring the icon back in the middle of a retry.
    m_retry->setIcon(!m_spinner->isHidden()
                         ? QIcon()
                         : makeMaterialIcon(QStringLiteral("refresh"), 18, currentVorlenColors().onAccent()));
}

void ProcessingErrorCard::changeEvent(QEvent* event)
{
    // The icon is made with a theme colour fixed at that moment, so a new palette or style needs a
    // new icon.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showRetryIcon();
    QFrame::changeEvent(event);
}

void ProcessingErrorCard::setErrorMessage(const std::optional<QString>& message)
{
    m_message->setText(message.value_or(QString()));
    // An absent and an empty reason are treated alike: the line is hidden and leaves no gap.
    m_message->setVisible(message && !message->isEmpty());
}

void ProcessingErrorCard::setRetrying(bool retrying)
{
    m_retry->setEnabled(!retrying);
    m_spinner->setVisible(retrying);
    showRetryIcon();
}

} // namespace vorlen
