/*
 * Shows a two-segment switch whose mode belongs to the screen. Choosing a segment first reapplies
 * the stored mode to both segments, then passes the chosen mode to the change action. The
 * highlight moves once the screen answers with setMode, which does not run the action itself and
 * so cannot loop back through it.
 */
#include "vorlen_client/shell/desktop_view_mode_toggle.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/view_mode_chip.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/language_change.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vorlen {
namespace {

constexpr int kPillHeight = 36;
// The same room around the pill as the sort button leaves for its shadow, so both line up.
constexpr int kShadowRoom = 2;

} // namespace

DesktopViewModeToggle::DesktopViewModeToggle(MeetingsViewMode current, ChangeAction onChanged,
                                             QWidget* parent)
    : QWidget(parent), m_mode(current), m_onChanged(std::move(onChanged)),
      m_list(new ViewModeChip(QStringLiteral("view_list"), QString())),
      m_grid(new ViewModeChip(QStringLiteral("grid_view"), QString()))
{
    setObjectName(QStringLiteral("viewModeToggle"));
    m_list->setObjectName(QStringLiteral("viewModeList"));
    m_grid->setObjectName(QStringLiteral("viewModeGrid"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    // Gives 2 + (36 - 30) / 2 = 5 on each side, so segments 30 high make the widget 40 high, with
    // the 36-high pill centred in it.
    const int inset = kShadowRoom + (kPillHeight - 30) / 2;
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(2);
    // The segments were created without a parent; adding them to this layout makes the widget
    // their owner.
    row->addWidget(m_list);
    row->addWidget(m_grid);

    // A click never checks a segment (only the screen's mode does), but an assistive technology's
    // Toggle does: both choose, and the segments show the screen's mode again until it sets another.
    const auto choose = [this](MeetingsViewMode mode) {
        // Runs before the action, so a mode the screen sets from inside the action is not
        // overwritten by the old one.
        setMode(m_mode);
        if (m_onChanged)
            m_onChanged(mode);
    };
    for (QAbstractButton* segment :
         {static_cast<QAbstractButton*>(m_list), static_cast<QAbstractButton*>(m_grid)}) {
        // Captured by value below, so each connection keeps its own segment's mode after the loop
        // ends.
        const MeetingsViewMode mode = segment == m_list ? MeetingsViewMode::list : MeetingsViewMode::grid;
        connect(segment, &QAbstractButton::clicked, this, [choose, mode] { choose(mode); });
        connect(segment, &QAbstractButton::toggled, this, [choose, mode] { choose(mode); });
    }
    setMode(current);
    relabelOnLanguageChange(this, [this] {
        const VorlenL10n texts = l10n();
        m_list->setLabel(texts.listView());
        m_grid->setLabel(texts.gridView());
    });
}

void DesktopViewModeToggle::setMode(MeetingsViewMode mode)
{
    m_mode = mode;
    m_list->setCurrent(mode == MeetingsViewMode::list);
    m_grid->setCurrent(mode == MeetingsViewMode::grid);
}

void DesktopViewModeToggle::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The extra half point keeps the 1-wide outline inside the pill's bounds: at a height of 40
    // the rectangle is 35 high, and the stroke brings it to 36.
    const QRectF pill =
        QRectF(rect()).adjusted(kShadowRoom + 0.5, kShadowRoom + 0.5, -kShadowRoom - 0.5, -kShadowRoom - 0.5);
    painter.setPen(QPen(colors.border(), 1));
    painter.setBrush(colors.surfaceRaised());
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

} // namespace vorlen
