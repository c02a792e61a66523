#pragma once

#include "vorlen_client/models/meeting_speaker_info.h"

#include <QAbstractScrollArea>
#include <QList>
#include <optional>

namespace vorlen {

// The first character of each of the first two words of the trimmed name, upper-cased ("Anna
// Berg" gives "AB", "anna" gives "A"); "?" for a blank name.
QString initialsFor(const QString& name);

// The meeting's speakers as avatars in a row that scrolls sideways, the one speaking now ringed
// in the accent colour. Only shows; the avatars do nothing when clicked.
class MeetingParticipantsRow : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int spacing = 12;
    static constexpr int circleRadius = 20;
    static constexpr int ringGap = 2;
    static constexpr int ringWidth = 2;
    static constexpr int nameGap = 4;
    static constexpr int nameMaxWidth = 64;
    static constexpr qreal fillOpacity = 0.18;

    explicit MeetingParticipantsRow(QWidget* parent = nullptr);
    ~MeetingParticipantsRow() override;

    void setSpeakers(QList<MeetingSpeakerInfo> speakers);
    // Repaints the two avatars concerned.
    void setActiveSpeaker(std::optional<QString> speakerId);

    const QList<MeetingSpeakerInfo>& speakers() const { return m_speakers; }
    const std::optional<QString>& activeSpeaker() const { return m_active; }
    // An avatar's column (circle and name) in viewport coordinates.
    QRect avatarRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Column
    {
        int left = 0;
        int width = 0;
        QString initials;
    };

    int rowHeight() const;
    int contentWidth() const;
    void updateScrollRange();
    void updateDescription();
    int indexOf(const std::optional<QString>& speakerId) const;

    QList<MeetingSpeakerInfo> m_speakers;
    QList<Column> m_columns;
    std::optional<QString> m_active;
};

} // namespace vorlen
