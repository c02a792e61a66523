/*
 * Lays a question field and a send button in one row and leads both Return and a click to the same
 * handler. The onSend callback carries no text: the owner reads it from field() and clears the
 * field itself once the question has gone through. setAsking keeps the flag that this handler
 * tests together with the state of the button.
 */
#include "vorlen_client/screens/review/chat_input.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace vorlen {

ChatInput::ChatInput(std::function<void()> onSend, QWidget* parent)
    : QFrame(parent), m_field(new QLineEdit), m_send(new IconButton(QStringLiteral("send"), 20))
{
    setObjectName(QStringLiteral("chatInput"));
    setThemeRole(this, "chatInputBar");
    m_field->setObjectName(QStringLiteral("chatField"));
    m_send->setObjectName(QStringLiteral("sendQuestionButton"));
    m_send->setIconRole(VorlenColorRole::accent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    row->addWidget(m_field, 1);
    row->addWidget(m_send);
    auto send = [this, onSend = std::move(onSend)] {
        // Disabling the button does not stop returnPressed of the field, so this flag is what
        // holds back a second question from the keyboard.
        if (!m_asking)
            onSend();
    };
    connect(m_field, &QLineEdit::returnPressed, this, send);
    connect(m_send, &QAbstractButton::clicked, this, send);
    relabelOnLanguageChange(this, [this] {
        m_field->setPlaceholderText(l10n().askAboutMeeting());
        m_field->setAccessibleName(l10n().askAboutMeeting());
        m_send->setLabel(l10n().sendQuestion());
    });
}

void ChatInput::setAsking(bool asking)
{
    m_asking = asking;
    m_send->setBusy(asking);
    m_send->setEnabled(!asking);
}

} // namespace vorlen
