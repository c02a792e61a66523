// The participants row and the speaker names panel.

#include "qt_printers.h"
#include "transcript_fixture.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/speaker_tone.h"
#include "vorlen_client/screens/review/transcript/meeting_participants_row.h"
#include "vorlen_client/screens/review/transcript/speaker_chip.h"
#include "vorlen_client/screens/review/transcript/speaker_names_panel.h"
#include "vorlen_client/screens/review/transcript/speaker_stats.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vorlen::test {
namespace {

// Compares the initials made from names, the avatar row and the speaker chip panel with fixed
// expectations. The initials cases are text in and text out, while the two widget fixtures show a
// real window and wait until it is exposed, so that repaints, grabbed pixels and scroll ranges
// mean something. Row tests change a property, let the event loop run and read what an event
// filter on the viewport collected. Panel tests hand over a small made-up transcript and read the
// chips back; clicks and keys reach a rename callback that fills the fixture's list.
struct InitialsCase
{
    const char* name;
    const char* initials;
};

class Initials : public ::testing::TestWithParam<InitialsCase>
{};

TEST_P(Initials, FirstCharactersOfTheFirstTwoWordsUpperCased)
{
    EXPECT_EQ(initialsFor(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().initials));
}

// "  anna   berg  cole " splits into three words, of which the first two give "AB"; tabs and line
// breaks separate words too. A digit stays as it is, so "Speaker 1" gives "S1", and a name without
// a word in it gives "?".
INSTANTIATE_TEST_SUITE_P(Names, Initials,
                         ::testing::Values(InitialsCase{"Anna Berg", "AB"}, InitialsCase{"anna", "A"},
                                           InitialsCase{"  anna   berg  cole ", "AB"},
                                           InitialsCase{"\tbo\nlund", "BL"}, InitialsCase{"Speaker 1", "S1"},
                                           InitialsCase{"émile zola", "ÉZ"}, InitialsCase{"", "?"},
                                           InitialsCase{"   ", "?"}));

class PaintRegion : public QObject
{
public:
    explicit PaintRegion(QWidget* target) { target->installEventFilter(this); }
    // Grows with each paint event, so a test must reset it before a step it wants to look at
    // alone.
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A paint event's region is in the coordinates of the watched widget, so regions from the
        // viewport can be compared with avatarRect directly.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

QList<MeetingSpeakerInfo> threeSpeakers()
{
    return {{QStringLiteral("Speaker 0"), QStringLiteral("Anna Berg"), QStringLiteral("Speaker 0")},
            {QStringLiteral("Speaker 1"), QStringLiteral("Bo"), QStringLiteral("Speaker 1")},
            {QStringLiteral("Speaker 2"), QStringLiteral("Cecilia Lindqvist-Håkansson"),
             QStringLiteral("Speaker 2")}};
}

class ParticipantsRowTest : public ::testing::Test
{
protected:
    ParticipantsRowTest()
    {
        useVorlenFonts();
        m_row.resize(600, m_row.sizeHint().height());
        m_row.setSpeakers(threeSpeakers());
        m_row.resize(600, m_row.sizeHint().height());
        m_row.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_row));
        // Pending first paints are handled here, before a test attaches its recorder and would
        // count them.
        QCoreApplication::processEvents();
    }

    // A point on the ring around the avatar (2 points outside the circle, 1 into the ring).
    QPoint ringPoint(int index) const
    {
        const QRect box = m_row.avatarRect(index);
        const int radius = MeetingParticipantsRow::circleRadius + MeetingParticipantsRow::ringGap + 1;
        const int outer = MeetingParticipantsRow::circleRadius + MeetingParticipantsRow::ringGap +
                          MeetingParticipantsRow::ringWidth;
        // Circle radius and gap cancel out, which leaves y = ringWidth - 1, counted from the top
        // of the viewport and not from the box. The point is right as long as the avatars stand at
        // the top edge.
        return QPoint(box.center().x(), outer - radius);
    }

    MeetingParticipantsRow m_row;
};

TEST_F(ParticipantsRowTest, MarksTheActiveSpeakerByRepaintingOnly)
{
    PaintRegion paints(m_row.viewport());
    const QSize before = m_row.sizeHint();
    m_row.setActiveSpeaker(QStringLiteral("Speaker 1"));
    QCoreApplication::processEvents();
    // Equality is strict: a repaint of the whole row or of a neighbour would fail, and so would
    // one that misses part of the avatar.
    EXPECT_EQ(paints.painted, QRegion(m_row.avatarRect(1)));
    EXPECT_EQ(m_row.sizeHint(), before);

    const QImage image = m_row.viewport()->grab().toImage();
    const QColor accent = currentVorlenColors().accent();
    EXPECT_EQ(image.pixelColor(ringPoint(1)).rgb(), accent.rgb());
    EXPECT_NE(image.pixelColor(ringPoint(0)).rgb(), accent.rgb());

    paints.painted = QRegion();
    m_row.setActiveSpeaker(QStringLiteral("Speaker 2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.painted, QRegion(m_row.avatarRect(1)) + m_row.avatarRect(2));

    paints.painted = QRegion();
    // Both setters receive values equal to the ones held, the speakers in a newly built list, so
    // the row has to compare contents before it asks for a repaint.
    m_row.setActiveSpeaker(QStringLiteral("Speaker 2"));
    m_row.setSpeakers(threeSpeakers());
    QCoreApplication::processEvents();
    EXPECT_TRUE(paints.painted.isEmpty()) << "nothing changed";

    m_row.setActiveSpeaker(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_NE(m_row.viewport()->grab().toImage().pixelColor(ringPoint(2)).rgb(), accent.rgb());
}

TEST_F(ParticipantsRowTest, NamesAreCutAt64PointsAndTheRowScrollsSideways)
{
    EXPECT_EQ(m_row.avatarRect(0).left(), 0);
    // QRect::right() is the last pixel inside (left + width - 1), so 1 is added to reach the first
    // pixel after the avatar before the spacing counts.
    EXPECT_EQ(m_row.avatarRect(1).left(), m_row.avatarRect(0).right() + 1 + MeetingParticipantsRow::spacing);
    EXPECT_LE(m_row.avatarRect(2).width(), MeetingParticipantsRow::nameMaxWidth);
    EXPECT_GE(m_row.avatarRect(1).width(), 48) << "at least the ringed circle";

    QList<MeetingSpeakerInfo> many;
    for (int i = 0; i < 30; ++i)
        many.append({QStringLiteral("Speaker %1").arg(i), QStringLiteral("Person %1").arg(i), QString()});
    m_row.setSpeakers(many);
    QCoreApplication::processEvents();
    EXPECT_GT(m_row.horizontalScrollBar()->maximum(), 0);
    m_row.horizontalScrollBar()->setValue(m_row.horizontalScrollBar()->maximum());
    EXPECT_LE(m_row.avatarRect(29).right(), m_row.viewport()->width());
}

Transcript transcriptWith(const QList<std::pair<QString, QString>>& idsAndLabels)
{
    Transcript transcript;
    // Starts are 0, 1000, 2000 and so on, and the start doubles as the segment id: the third pair
    // becomes segment "2000" from 2000 to 2500 ms. Ids stay unique even when a speaker returns.
    qint64 start = 0;
    for (const auto& [id, label] : idsAndLabels) {
        transcript.segments.append(makeSegment(QString::number(start), id, label, start, start + 500));
        start += 1000;
    }
    return transcript;
}

class SpeakerNamesPanelTest : public ::testing::Test
{
protected:
    SpeakerNamesPanelTest()
    {
        useVorlenFonts();
        m_panel = new SpeakerNamesPanel;
        auto* layout = new QVBoxLayout(&m_page);
        // Adding the panel to the layout makes the page its parent, which deletes it; the
        // fixture's raw pointer must not.
        layout->addWidget(m_panel);
        layout->addStretch();
        m_panel->setOnRename([this](QString id, QString label) { m_renames.append({id, label}); });
        m_page.resize(400, 300);
        m_page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    }

    QWidget m_page;
    SpeakerNamesPanel* m_panel;
    QList<std::pair<QString, QString>> m_renames;
};

TEST_F(SpeakerNamesPanelTest, OneChipPerSpeakerWithTheFirstLabelAndTheRightIcon)
{
    Transcript transcript = transcriptWith({{QStringLiteral("spk-1"), QStringLiteral("Speaker B")},
                                            {QStringLiteral("spk-0"), QStringLiteral("Speaker A")},
                                            {QStringLiteral("spk-1"), QStringLiteral("Later label")}});
    transcript.speakerNames = {{QStringLiteral("spk-0"), QStringLiteral("Anna")}};
    m_panel->setTranscript(transcript);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_panel->isVisible());

    const QList<SpeakerChip*> chips = m_panel->chips();
    // Three segments give two chips, in the order the speakers first appear; the return of spk-1
    // adds no chip and its later label is ignored. The stored name for spk-0 changes that chip's
    // icon, while its label stays "Speaker A".
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->label(), QStringLiteral("Speaker B"));
    EXPECT_EQ(chips.at(0)->iconName(), QStringLiteral("person_outline"));
    EXPECT_EQ(chips.at(1)->label(), QStringLiteral("Speaker A"));
    EXPECT_EQ(chips.at(1)->iconName(), QStringLiteral("auto_awesome"));
    EXPECT_EQ(chips.at(0)->objectName(), QStringLiteral("speakerChip-spk-1"));
    EXPECT_EQ(chips.at(0)->accessibleName(), QStringLiteral("Speaker B"));
    EXPECT_EQ(chips.at(1)->focusPolicy(), Qt::StrongFocus);

    // The chip is painted in the speaker's colour.
    const QImage image = chips.at(1)->grab().toImage();
    EXPECT_EQ(image.pixelColor(chips.at(1)->width() - 4, chips.at(1)->height() / 2).rgb(),
              speakerToneFor(QStringLiteral("spk-0")).color().rgb());

    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    chips.at(0)->setFocus();
    QTest::keyClick(chips.at(0), Qt::Key_Space);
    // Mouse and Space lead to the same callback, which gets the speaker id and the chip's label,
    // not the stored name "Anna".
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("spk-0"), QStringLiteral("Speaker A")},
        {QStringLiteral("spk-1"), QStringLiteral("Speaker B")}};
    EXPECT_EQ(m_renames, expected);
}

TEST_F(SpeakerNamesPanelTest, UpdatesChipsInPlaceAndTakesNoSpaceWithoutSpeakers)
{
    m_panel->setTranscript(transcriptWith({{QStringLiteral("a"), QStringLiteral("A")},
                                           {QStringLiteral("b"), QStringLiteral("B")},
                                           {QStringLiteral("c"), QStringLiteral("C")}}));
    const QList<SpeakerChip*> first = m_panel->chips();
    m_panel->setTranscript(transcriptWith(
        {{QStringLiteral("b"), QStringLiteral("B")}, {QStringLiteral("a"), QStringLiteral("A")}}));
    const QList<SpeakerChip*> second = m_panel->chips();
    ASSERT_EQ(second.size(), 2);
    // Chips are reused by position: the widget that showed "a" now stands for "b". The old third
    // pointer is not read, because the panel may have let go of it.
    EXPECT_EQ(second.at(0), first.at(0));
    EXPECT_EQ(second.at(1), first.at(1));
    EXPECT_EQ(second.at(0)->speakerId(), QStringLiteral("b"));

    m_panel->setTranscript(Transcript{});
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_panel->isHidden()) << "a hidden widget takes no space in its layout";
    EXPECT_TRUE(m_panel->chips().isEmpty());
}

} // namespace
} // namespace vorlen::test
