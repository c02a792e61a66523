#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace vorlen {

// The accent circle of the playback bar: play or pause, or a spinner while media load. Named
// "Play" or "Pause" for assistive technology, as its tooltip says.
class PlayButton : public QAbstractButton
{
public:
    static constexpr int diameter = 42;

    explicit PlayButton(QWidget* parent = nullptr);

    void setState(bool playing, bool loading);
    bool isPlaying() const { return m_playing; }

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    bool m_playing = false;
    bool m_loading = false;
    QVariantAnimation* m_spin;
};

} // namespace vorlen
