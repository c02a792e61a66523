/*
 * Shows a conversation as a column of cards and updates it by difference: the cards of the
 * unchanged messages at the front stay, the rest are built anew. m_messages mirrors what is on
 * screen, so the card at index i belongs to message i. A separate label stands in when the
 * conversation is empty.
 */
#include "vorlen_client/screens/review/chat_messages_view.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

namespace {

bool fromUser(const ChatMessage& message)
{
    return message.role == QStringLiteral("user");
}

QFrame* makeCard(const ChatMessage& message)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("chatMessage"));
    setThemeRole(card, fromUser(message) ? "chatUser" : "chatAssistant");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("chatAuthor"));
    setThemeRole(label, "chatAuthor");
    auto* content = new QLabel(message.content);
    content->setObjectName(QStringLiteral("chatContent"));
    content->setWordWrap(true);
    // QLabel would otherwise detect markup by itself and render a message that contains tags as
    // rich text.
    content->setTextFormat(Qt::PlainText);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(label);
    layout->addWidget(content);
    const bool user = fromUser(message);
    relabelOnLanguageChange(
        label, [label, user] { label->setText(user ? l10n().youLabel() : l10n().assistantLabel()); });
    return card;
}

} // namespace

ChatMessagesView::ChatMessagesView(QWidget* parent)
    : QWidget(parent), m_cards(new QVBoxLayout), m_empty(new QLabel)
{
    setObjectName(QStringLiteral("chatMessages"));
    m_empty->setObjectName(QStringLiteral("chatEmpty"));
    setThemeRole(m_empty, "muted");
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_empty);
    layout->addLayout(m_cards);
    relabelOnLanguageChange(m_empty, [this] { m_empty->setText(l10n().questions()); });
}

void ChatMessagesView::setMessages(const QList<ChatMessage>& messages)
{
    // A first call with an empty list ends here too and leaves the empty label as the constructor
    // set it.
    if (messages == m_messages && cardCount() == messages.size())
        return;
    // A refetch usually brings the same conversation with one more exchange at the end.
    qsizetype kept = 0;
    while (kept < m_messages.size() && kept < messages.size() && m_messages[kept] == messages[kept])
        ++kept;
    // With 4 cards and a new list that differs from its third message on, kept is 2: cards 3 and 2
    // go, then the new messages from index 2 are added.
    while (m_cards->count() > kept) {
        QLayoutItem* item = m_cards->takeAt(m_cards->count() - 1);
        // takeAt only detaches the item; the card would stay a visible child of this view, so both
        // are deleted.
        delete item->widget();
        delete item;
    }
    for (qsizetype i = kept; i < messages.size(); ++i)
        m_cards->addWidget(makeCard(messages[i]));
    m_messages = messages;
    m_empty->setVisible(messages.isEmpty());
}

int ChatMessagesView::cardCount() const
{
    return m_cards->count();
}

} // namespace vorlen
