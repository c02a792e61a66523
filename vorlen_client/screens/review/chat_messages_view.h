#pragma once

#include "vorlen_models/chat_message.h"

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vorlen {

// The questions asked about the meeting and the answers, one card each, oldest first.
class ChatMessagesView : public QWidget
{
public:
    explicit ChatMessagesView(QWidget* parent = nullptr);

    void setMessages(const QList<ChatMessage>& messages);
    int cardCount() const;

private:
    void relabel();

    QList<ChatMessage> m_messages;
    QVBoxLayout* m_cards;
    QLabel* m_empty;
};

} // namespace vorlen
