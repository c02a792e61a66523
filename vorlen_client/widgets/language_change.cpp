/*
 * Relabels a widget in place through an event filter that is the widget's child and so is deleted
 * with it.
 */
#include "vorlen_client/widgets/language_change.h"

#include <QEvent>
#include <QWidget>

namespace vorlen {

namespace {

class LanguageChangeFilter : public QObject
{
public:
    LanguageChangeFilter(QWidget* widget, std::function<void()> relabel)
        : QObject(widget), m_relabel(std::move(relabel))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange && watched == parent())
            m_relabel();
        // The event is observed, not consumed, so the widget still handles it itself.
        return false;
    }

private:
    std::function<void()> m_relabel;
};

} // namespace

void relabelOnLanguageChange(QWidget* widget, std::function<void()> relabel)
{
    // Must come before the move below, which leaves relabel unusable.
    relabel();
    new LanguageChangeFilter(widget, std::move(relabel));
}

} // namespace vorlen
