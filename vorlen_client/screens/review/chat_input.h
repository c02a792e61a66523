#pragma once

#include <QFrame>
#include <functional>

class QLineEdit;

namespace vorlen {

class IconButton;

// The question field under the chat tab and its send button.
class ChatInput : public QFrame
{
public:
    explicit ChatInput(std::function<void()> onSend, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    IconButton* sendButton() const { return m_send; }
    // While a question is on its way the button spins and Return sends nothing.
    void setAsking(bool asking);

private:
    QLineEdit* m_field;
    IconButton* m_send;
    bool m_asking = false;
};

} // namespace vorlen
