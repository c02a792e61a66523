/*
 * Turns two endings of a dialog, finished and destroyed, into one awaited gate; the result stays
 * empty unless finished came first.
 */
#include "vorlen_client/widgets/dialog_finished.h"

#include "vorlen_client/framework/signal_gate.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDialog>
#include <memory>

namespace vorlen {

QCoro::Task<std::optional<int>> dialogFinished(QDialog* dialog)
{
    struct State
    {
        SignalGate gate;
        std::optional<int> result;
    };
    auto state = std::make_shared<State>();
    // The raw pointer suffices because the gate, part of the same state, is the connection's
    // context: both end together.
    QObject::connect(dialog, &QDialog::finished, &state->gate, [raw = state.get()](int result) {
        raw->result = result;
        raw->gate.open();
    });
    QObject::connect(dialog, &QObject::destroyed, &state->gate, &SignalGate::open);
    co_await qCoro(&state->gate, &SignalGate::opened);
    std::optional<int> result = state->result;
    co_return result;
}

} // namespace vorlen
