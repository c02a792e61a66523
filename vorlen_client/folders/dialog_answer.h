#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <optional>
#include <qcorotask.h>
#include <utility>

namespace vorlen {

// Awaits the one answer of a dialog that emits `answered(std::optional<T>)` exactly once, also
// when it is destroyed unanswered, so that an awaiting flow always ends. Resumes at once, inside
// the emission, without a nested event loop.
template <typename Dialog, typename T> class DialogAnswer
{
public:
    explicit DialogAnswer(Dialog* dialog) : m_dialog(dialog) {}

    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_connection = QObject::connect(m_dialog.data(), &Dialog::answered,
                                        [this, handle](const std::optional<T>& answer) {
                                            QObject::disconnect(m_connection);
                                            m_answer = answer;
                                            handle.resume();
                                        });
    }

    std::optional<T> await_resume() { return std::move(m_answer); }

private:
    QPointer<Dialog> m_dialog;
    QMetaObject::Connection m_connection;
    std::optional<T> m_answer;
};

// The dialog's answer as a task, so that it can be awaited on behalf of an owner (whileAlive).
template <typename Dialog, typename T> QCoro::Task<std::optional<T>> dialogAnswer(Dialog* dialog)
{
    DialogAnswer<Dialog, T> answer(dialog);
    std::optional<T> value = co_await answer;
    co_return value;
}

} // namespace vorlen
