#pragma once

#include <QCoroTask>
#include <QDialog>
#include <memory>
#include <optional>

namespace vorlen {

// Waits until the dialog closes and gives its result code; none when the dialog is destroyed
// first (with its parent, say), so that a waiting flow always ends.
QCoro::Task<std::optional<int>> dialogFinished(QDialog* dialog);

// Opens the dialog and waits for it to close: what `read` takes from it when it is accepted,
// none when it is dismissed or destroyed.
template <typename T, typename Dialog, typename Read>
QCoro::Task<std::optional<T>> openForAnswer(Dialog* dialog, Read read)
{
    auto answer = std::make_shared<std::optional<T>>();
    // Connected before the wait starts, so the answer is kept before the wait ends.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer, read](int result) {
        if (result == QDialog::Accepted)
            *answer = read(*dialog);
    });
    dialog->open();
    co_await dialogFinished(dialog);
    std::optional<T> value = *answer;
    co_return value;
}

} // namespace vorlen
