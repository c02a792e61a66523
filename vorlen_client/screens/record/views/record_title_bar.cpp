/*
 * Lays out a fixed-height row with an optional close button and a title, and passes clicks on as
 * closeRequested() without closing anything itself.
 */
#include "vorlen_client/screens/record/views/record_title_bar.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vorlen {

namespace {

constexpr int kBarHeight = 56;
constexpr int kCloseIcon = 22;

} // namespace

RecordTitleBar::RecordTitleBar(QWidget* parent)
    : QWidget(parent), m_close(new IconButton(QStringLiteral("close"), kCloseIcon)), m_title(new QLabel)
{
    setObjectName(QStringLiteral("recordTitleBar"));
    setFixedHeight(kBarHeight);
    m_close->setObjectName(QStringLiteral("recordCloseButton"));
    m_close->setIconRole(VorlenColorRole::textPrimary);
    connect(m_close, &QAbstractButton::clicked, this, &RecordTitleBar::closeRequested);
    m_title->setObjectName(QStringLiteral("recordTitle"));
    // As the theme's app bar titles: 17, semi-bold.
    m_title->setFont(shellFont(17, QFont::DemiBold));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    // The stretch gives the title all remaining width. A hidden close button takes no room in the
    // layout, so the title then moves up to the left margin of 8.
    row->addWidget(m_title, 1, Qt::AlignVCenter);

    relabelOnLanguageChange(this, [this] {
        m_title->setText(l10n().meeting());
        m_close->setLabel(l10n().close());
    });
}

void RecordTitleBar::setCloseVisible(bool visible)
{
    m_close->setVisible(visible);
}

bool RecordTitleBar::isCloseVisible() const
{
    // isHidden() reflects the button's own setting. isVisible() would also be false whenever the
    // bar or its window is not on screen, even with the button switched on.
    return !m_close->isHidden();
}

} // namespace vorlen
