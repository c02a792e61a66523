#pragma once

#include <QWidget>

class QLabel;

namespace vorlen {

class IconButton;

// The recording screen's title row: a close button at the leading edge, then "Meeting".
class RecordTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit RecordTitleBar(QWidget* parent = nullptr);

    void setCloseVisible(bool visible);
    bool isCloseVisible() const;

    IconButton* closeButton() const { return m_close; }
    QLabel* titleLabel() const { return m_title; }

signals:
    void closeRequested();

private:
    IconButton* m_close;
    QLabel* m_title;
};

} // namespace vorlen
