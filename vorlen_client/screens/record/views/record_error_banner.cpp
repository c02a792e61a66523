/*
 * Shows an error message in a themed box that takes up room only while there is a message. The
 * constructor builds the box hidden, and setMessage() then drives both text and visibility.
 */
#include "vorlen_client/screens/record/views/record_error_banner.h"

#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

RecordErrorBanner::RecordErrorBanner(QWidget* parent) : QFrame(parent), m_message(new QLabel)
{
    setObjectName(QStringLiteral("recordErrorBanner"));
    setThemeRole(this, "errorCard");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_message->setObjectName(QStringLiteral("recordErrorMessage"));
    m_message->setFont(vorlenTextScaleStyle(VorlenTextScaleRole::bodySmall, currentVorlenColors()).font());
    m_message->setWordWrap(true);
    // Plain text shows markup characters in a message literally instead of letting the label
    // detect and render them.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setFocusPolicy(Qt::StrongFocus);
    setThemeRole(m_message, "error");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(m_message);
    hide();
}

// Visibility follows the presence of the optional, not its length: none clears and hides the box,
// while a present but empty string still shows it.
void RecordErrorBanner::setMessage(const std::optional<QString>& message)
{
    m_message->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

} // namespace vorlen
