#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

namespace vorlen {

class FlowLayout;

// The meeting's title, its date and time line, and its topics as pills.
class MeetingHeaderSection : public QWidget
{
public:
    explicit MeetingHeaderSection(QWidget* parent = nullptr);

    void setContent(const QString& title, const QString& meta, const QStringList& topics);

    QLabel* titleLabel() const { return m_title; }
    QLabel* metaLabel() const { return m_meta; }
    QStringList topics() const { return m_topics; }

private:
    QLabel* m_title;
    QLabel* m_meta;
    QWidget* m_topicRow;
    FlowLayout* m_topicLayout;
    QStringList m_topics;
};

} // namespace vorlen
