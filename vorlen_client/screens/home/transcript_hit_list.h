#pragma once

#include <QListView>
#include <functional>

namespace vorlen {

// The list of transcript hits: a click, Return, Enter or Space opens the hit under it once.
class TranscriptHitList : public QListView
{
public:
    explicit TranscriptHitList(QWidget* parent = nullptr);

    void setOnOpen(std::function<void(int row)> onOpen) { m_onOpen = std::move(onOpen); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(int row)> m_onOpen;
};

} // namespace vorlen
