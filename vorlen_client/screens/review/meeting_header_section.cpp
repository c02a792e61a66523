/*
 * Stacks a meeting's title, its meta line and a flow layout of topic pills. setContent is the one
 * entry for new data: it writes both labels on each call, but rebuilds the pills only when the
 * topics differ from those kept in m_topics.
 */
#include "vorlen_client/screens/review/meeting_header_section.h"

#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/flow_layout.h"
#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

MeetingHeaderSection::MeetingHeaderSection(QWidget* parent)
    : QWidget(parent), m_title(new QLabel), m_meta(new QLabel), m_topicRow(new QWidget),
      m_topicLayout(new FlowLayout(8, 8, m_topicRow))
{
    setObjectName(QStringLiteral("meetingHeader"));
    m_title->setObjectName(QStringLiteral("meetingTitle"));
    m_title->setFont(VorlenTextTheme::pageTitle({}).font());
    m_title->setWordWrap(true);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_meta->setObjectName(QStringLiteral("meetingMeta"));
    m_meta->setFont(VorlenTextTheme::caption({}).font());
    setThemeRole(m_meta, "muted");
    m_topicRow->setObjectName(QStringLiteral("meetingTopics"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    layout->addWidget(m_meta);
    layout->addSpacing(12);
    layout->addWidget(m_topicRow);
}

void MeetingHeaderSection::setContent(const QString& title, const QString& meta, const QStringList& topics)
{
    m_title->setText(title);
    m_meta->setText(meta);
    // The review screen calls this on each change of its state, so an unchanged list leaves the
    // pills alone. The count check also requires one pill per topic.
    if (topics == m_topics && m_topicLayout->count() == topics.size())
        return;
    m_topics = topics;
    m_topicLayout->clear();
    for (const QString& topic : topics) {
        auto* pill = new QLabel(topic);
        setThemeRole(pill, "pill");
        m_topicLayout->addWidget(pill);
    }
    // A hidden row takes no height in the column.
    m_topicRow->setVisible(!topics.isEmpty());
}

} // namespace vorlen
