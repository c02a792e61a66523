#include "vorlen_client/screens/review/transcript/transcript_view.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/screens/review/transcript/transcript_segment_delegate.h"
#include "vorlen_client/screens/review/transcript/transcript_segment_model.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_models/transcript.h"

#include <QAccessible>
#include <QCoroTask>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

// The language chosen on the sheet; a sheet that fails counts as closed without a choice. Holds
// a copy of the callback (and of its captures) until its task ends, also when the view goes.
QCoro::Task<std::optional<QString>>
pickLanguageHeld(std::function<QCoro::Task<std::optional<QString>>(QString)> pick, QString language)
{
    try {
        co_return co_await pick(language);
    } catch (...) {
        co_return std::nullopt;
    }
}

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

TranscriptView::TranscriptView(QWidget* parent)
    : QListView(parent), m_model(new TranscriptSegmentModel(this)),
      m_delegate(new TranscriptSegmentDelegate(this)), m_scrollAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("transcriptView"));
    relabelOnLanguageChange(this, [this] { setAccessibleName(l10n().transcript()); });
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the width, and every row's height with it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // Every pixel is painted, so scrolling can move what is there instead of painting it all.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setItemDelegate(m_delegate);
    setModel(m_model);

    // Curves.easeOut.
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    m_scrollAnimation->setEasingCurve(easeOut);
    m_scrollAnimation->setStartValue(0.0);
    m_scrollAnimation->setEndValue(1.0);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyScrollAnimation(value.toDouble()); });
}

TranscriptView::~TranscriptView() = default;

void TranscriptView::setTranscript(std::shared_ptr<const Transcript> transcript)
{
    if (transcript == m_model->transcript())
        return;
    m_locator = transcript ? SegmentLocator(transcript->segments) : SegmentLocator();
    m_lastScrolled.reset();
    stopScrollAnimation();
    m_model->setTranscript(std::move(transcript));
    applyPosition();
}

void TranscriptView::setPosition(qint64 ms)
{
    m_position = ms;
    applyPosition();
}

std::optional<int> TranscriptView::currentSegment() const
{
    return m_model->currentRow();
}

void TranscriptView::setSourceLanguage(std::optional<QString> language)
{
    m_sourceLanguage = std::move(language);
}

void TranscriptView::setSeek(std::function<void(qint64)> seek)
{
    m_seek = std::move(seek);
}

void TranscriptView::setTranslatePromptHooks(TranslatePromptHooks hooks)
{
    m_hooks = std::move(hooks);
}

void TranscriptView::applyPosition()
{
    const std::optional<int> current = m_locator.segmentAt(m_position);
    m_model->setCurrentRow(current);
    if (!current || current == m_lastScrolled)
        return;
    m_lastScrolled = current;
    scrollToSegment(*current);
}

// --- Scrolling to the current segment ---

int TranscriptView::scrollTargetFor(int row)
{
    if (row < 0 || row >= m_heights.count())
        return verticalScrollBar()->value();
    const int viewportHeight = viewport()->height();
    measureRow(row);
    const int height = m_heights.height(row);
    const int above = int(std::lround(scrollAlignment * (viewportHeight - height)));
    // The rows over it decide where it is: measured now, they do not move it later.
    measureUpFrom(row, above);
    if (m_shiftAbove != 0)
        settle();
    updateScrollRange();
    const qint64 target = m_heights.top(row) - above;
    return int(std::clamp<qint64>(target, 0, verticalScrollBar()->maximum()));
}

void TranscriptView::scrollToSegment(int row)
{
    stopScrollAnimation();
    const int target = scrollTargetFor(row);
    const int value = verticalScrollBar()->value();
    if (target == value)
        return;
    if (m_scrollDurationMs <= 0 || !isVisible()) {
        setScrollValue(target);
        return;
    }
    m_scrollRow = row;
    m_scrollStart = value;
    m_scrollAnimation->setDuration(m_scrollDurationMs);
    m_scrollAnimation->start();
}

void TranscriptView::applyScrollAnimation(double progress)
{
    if (m_scrollRow < 0 || m_scrollRow >= m_heights.count())
        return;
    // The target of the moment: rows measured on the way may have moved the segment.
    const int target = scrollTargetFor(m_scrollRow);
    setScrollValue(int(std::lround(m_scrollStart + (target - m_scrollStart) * progress)));
}

bool TranscriptView::isScrollAnimating() const
{
    return m_scrollAnimation->state() == QAbstractAnimation::Running;
}

void TranscriptView::finishScrollAnimation()
{
    if (!isScrollAnimating())
        return;
    m_scrollAnimation->setCurrentTime(m_scrollAnimation->duration());
    stopScrollAnimation();
}

void TranscriptView::stopScrollAnimation()
{
    m_scrollAnimation->stop();
    m_scrollRow = -1;
}

void TranscriptView::setScrollAnimationDuration(int ms)
{
    m_scrollDurationMs = ms;
}

// --- Layout ---
//
// QListView's own layout measures every row before it can place any (and again at every width),
// which for a meeting of tens of thousands of wrapping rows is a visible pause on opening, on
// resizing and on every translated text. So this view keeps its own row heights: estimates from
// the text's length, replaced by a measurement when a row first comes into view. A measurement
// above the viewport's top row would push what is on screen away; the view therefore remembers
// that row (the anchor) and keeps it where it was, whatever changed the heights: another
// transcript, another width, or changed texts all go through relayoutKeeping().

void TranscriptView::rebuildHeights()
{
    const int count = m_model->rowCount();
    const int width = viewport()->width();
    std::vector<int> heights(std::size_t(count), 0);
    const TranscriptSegmentDelegate::HeightEstimate estimate(width);
    if (count > 0) {
        const QList<TranscriptSegment>& segments = m_model->transcript()->segments;
        for (int row = 0; row < count; ++row)
            heights[std::size_t(row)] = estimate(segments.at(row).text.size());
    }
    m_heights.reset(std::move(heights));
    m_measured.assign(std::size_t(count), false);
    m_layoutWidth = width;
}

int TranscriptView::measuredRowCount() const
{
    return int(std::count(m_measured.cbegin(), m_measured.cend(), true));
}

void TranscriptView::updateScrollRange()
{
    // Each setter repaints the scroll bar, also with the value it has: called at every
    // playback event, they only run on a change.
    QScrollBar* bar = verticalScrollBar();
    const int viewportHeight = viewport()->height();
    if (bar->pageStep() != viewportHeight)
        bar->setPageStep(viewportHeight);
    if (bar->singleStep() != 24)
        bar->setSingleStep(24);
    const int maximum = int(std::max<qint64>(0, m_heights.total() - viewportHeight));
    if (bar->minimum() != 0 || bar->maximum() != maximum)
        bar->setRange(0, maximum);
    if (horizontalScrollBar()->maximum() != 0)
        horizontalScrollBar()->setRange(0, 0);
}

void TranscriptView::measureRow(int row)
{
    if (m_measured[std::size_t(row)])
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, m_layoutWidth, 0);
    const QModelIndex index = m_model->index(row);
    const int height = std::max(1, itemDelegateForIndex(index)->sizeHint(option, index).height());
    m_measured[std::size_t(row)] = true;
    const int delta = m_heights.setHeight(row, height);
    if (m_anchorRow >= 0 && row < m_anchorRow)
        m_shiftAbove += delta;
}

void TranscriptView::measureUpFrom(int row, int above)
{
    for (int up = row - 1; up >= 0 && above > 0; --up) {
        measureRow(up);
        above -= m_heights.height(up);
    }
}

bool TranscriptView::settle()
{
    if (m_heights.count() == 0)
        return false;
    const bool wasSettling = std::exchange(m_settling, true);
    // Only an anchor still on screen is kept in place: after a jump there is nothing to keep.
    if (m_anchorRow >= m_heights.count()) {
        m_anchorRow = -1;
    } else if (m_anchorRow >= 0) {
        const qint64 value = verticalScrollBar()->value();
        const qint64 top = m_heights.top(m_anchorRow);
        if (top >= value + viewport()->height() || top + m_heights.height(m_anchorRow) <= value)
            m_anchorRow = -1;
    }
    bool moved = false;
    // Each pass measures rows for good, so this ends; a few passes are the most it takes.
    for (int pass = 0; pass < 16; ++pass) {
        QScrollBar* bar = verticalScrollBar();
        const qint64 value = bar->value();
        const qint64 bottom = value + viewport()->height();
        bool measured = false;
        for (int row = m_heights.rowAt(value); row < m_heights.count() && m_heights.top(row) < bottom;
             ++row) {
            if (!m_measured[std::size_t(row)]) {
                measureRow(row);
                measured = true;
            }
        }
        const qint64 shift = std::exchange(m_shiftAbove, 0);
        if (!measured && shift == 0)
            break;
        moved = true;
        updateScrollRange();
        if (shift != 0) {
            // The rows over the anchor grew or shrank: the anchor stays where it was on screen.
            m_scrollStart += double(shift);
            bar->setValue(int(value + shift));
        }
        rememberAnchor();
    }
    rememberAnchor();
    m_settling = wasSettling;
    return moved;
}

void TranscriptView::rememberAnchor()
{
    const int value = verticalScrollBar()->value();
    m_anchorRow = m_heights.rowAt(value);
    m_anchorOffset = m_anchorRow >= 0 ? value - m_heights.top(m_anchorRow) : 0;
}

void TranscriptView::relayoutKeeping(int anchorRow, qint64 anchorOffset)
{
    // Moving the scroll bar here is not a scroll by the user: nothing settles in between.
    m_settling = true;
    updateScrollRange();
    if (anchorRow >= 0 && anchorRow < m_heights.count())
        verticalScrollBar()->setValue(int(m_heights.top(anchorRow) + anchorOffset));
    m_settling = false;
    rememberAnchor();
    settle();
}

void TranscriptView::setScrollValue(int value)
{
    verticalScrollBar()->setValue(value);
}

void TranscriptView::reset()
{
    QListView::reset();
    m_pressedRow = -1;
    m_anchorRow = -1;
    m_anchorOffset = 0;
    m_shiftAbove = 0;
    rebuildHeights();
    relayoutKeeping(0, 0);
    viewport()->update();
}

void TranscriptView::doItemsLayout()
{
    if (m_layoutWidth != viewport()->width()) {
        // Heights follow the width: back to estimates, with the row at the top kept in place.
        const int anchor = m_anchorRow;
        const qint64 offset = m_anchorOffset;
        rebuildHeights();
        m_anchorRow = -1;
        relayoutKeeping(anchor, offset);
    }
    QAbstractItemView::doItemsLayout();
}

void TranscriptView::updateGeometries()
{
    if (m_layoutWidth != viewport()->width()) {
        // Resizing ends here; doItemsLayout measures for the new width.
        doItemsLayout();
        return;
    }
    updateScrollRange();
    QAbstractItemView::updateGeometries();
}

void TranscriptView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    settle();
    viewport()->update();
}

void TranscriptView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles)
{
    const bool contentChanged = roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                                roles.contains(TranscriptSegmentModel::SpeakerLabelRole);
    if (contentChanged && topLeft.isValid() && bottomRight.isValid() && m_heights.count() > 0) {
        // Changed texts stand at estimates again, the row at the top kept in place.
        const int first = std::max(0, topLeft.row());
        const int last = std::min(m_heights.count() - 1, bottomRight.row());
        const TranscriptSegmentDelegate::HeightEstimate estimate(m_layoutWidth);
        for (int row = first; row <= last; ++row) {
            m_measured[std::size_t(row)] = false;
            m_heights.setHeight(row, estimate(m_model->segmentAt(row).text.size()));
        }
        relayoutKeeping(m_anchorRow, m_anchorOffset);
        viewport()->update();
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TranscriptView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The list's own version asks its layout, which this view does not use, for the row's place.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void TranscriptView::scrollContentsBy(int dx, int dy)
{
    if (m_settling)
        return;
    if (settle())
        viewport()->update();
    else
        viewport()->scroll(dx, dy);
}

QRect TranscriptView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_model || index.row() >= m_heights.count())
        return {};
    const int row = index.row();
    const qint64 top = m_heights.top(row) - verticalScrollBar()->value();
    return QRect(0, int(top), viewport()->width(), m_heights.height(row));
}

QModelIndex TranscriptView::indexAt(const QPoint& point) const
{
    if (m_heights.count() == 0 || point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const qint64 y = verticalScrollBar()->value() + point.y();
    if (y >= m_heights.total())
        return {};
    return m_model->index(m_heights.rowAt(y));
}

void TranscriptView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= m_heights.count())
        return;
    const int row = index.row();
    stopScrollAnimation();
    measureRow(row);
    const int viewportHeight = viewport()->height();
    const int height = m_heights.height(row);
    int above = 0;
    switch (hint) {
    case PositionAtTop:
        break;
    case PositionAtBottom:
        above = viewportHeight - height;
        break;
    case PositionAtCenter:
        above = (viewportHeight - height) / 2;
        break;
    case EnsureVisible: {
        const qint64 top = m_heights.top(row) - verticalScrollBar()->value();
        if (top >= 0 && top + height <= viewportHeight)
            return;
        above = top < 0 ? 0 : viewportHeight - height;
        break;
    }
    }
    measureUpFrom(row, above);
    if (m_shiftAbove != 0)
        settle();
    updateScrollRange();
    setScrollValue(
        int(std::clamp<qint64>(m_heights.top(row) - std::max(0, above), 0, verticalScrollBar()->maximum())));
}

QModelIndex TranscriptView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = m_heights.count();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return m_model->index(std::max(0, m_heights.rowAt(verticalScrollBar()->value())));
    const int row = current.row();
    const int page = std::max(1, viewport()->height());
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return m_model->index(std::max(0, row - 1));
    case MoveDown:
    case MoveNext:
        return m_model->index(std::min(count - 1, row + 1));
    case MoveHome:
        return m_model->index(0);
    case MoveEnd:
        return m_model->index(count - 1);
    case MovePageUp:
        return m_model->index(std::max(0, m_heights.rowAt(m_heights.top(row) - page)));
    case MovePageDown:
        return m_model->index(std::min(count - 1, m_heights.rowAt(m_heights.top(row) + page)));
    case MoveLeft:
    case MoveRight:
        return current;
    }
    return current;
}

int TranscriptView::horizontalOffset() const
{
    return 0;
}

int TranscriptView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool TranscriptView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void TranscriptView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

QRegion TranscriptView::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

QSize TranscriptView::viewportSizeHint() const
{
    return QSize(viewport()->width(), int(std::min<qint64>(m_heights.total(), 1 << 20)));
}

void TranscriptView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, currentVorlenColors().background());
    if (m_heights.count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex focused = currentIndex();
    const bool focusShown = hasFocus() && focused.isValid();
    const qint64 value = verticalScrollBar()->value();
    for (int row = m_heights.rowAt(value + area.top()); row < m_heights.count(); ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        if (option.rect.top() > area.bottom())
            break;
        option.state.setFlag(QStyle::State_HasFocus, focusShown && focused.row() == row);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

// --- Clicks and keys ---

QRect TranscriptView::segmentTextRect(int row)
{
    if (row < 0 || row >= m_heights.count())
        return {};
    const QModelIndex index = m_model->index(row);
    return m_delegate->textRect(visualRect(index), index);
}

void TranscriptView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    QListView::mousePressEvent(event);
}

void TranscriptView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int pressed = std::exchange(m_pressedRow, -1);
    if (event->button() != Qt::LeftButton || pressed < 0)
        return;
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && index.row() == pressed && segmentTextRect(pressed).contains(pos))
        seekTo(pressed);
}

void TranscriptView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseDoubleClickEvent(event);
    // The release that follows is not another click.
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton && index.isValid())
        promptTranslation(index.row());
}

void TranscriptView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (event->modifiers() & Qt::ShiftModifier)
            promptTranslation(current.row());
        else
            seekTo(current.row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void TranscriptView::seekTo(int row)
{
    if (!m_seek || row < 0 || row >= m_model->rowCount())
        return;
    // A copy: the host may replace the callback while it seeks.
    const auto seek = m_seek;
    seek(m_model->segmentAt(row).startMs);
}

void TranscriptView::promptTranslation(int row)
{
    if (!m_hooks.pickLanguage || m_choosingLanguage || row < 0 || row >= m_model->rowCount())
        return;
    runOwned(this, translatePrompt(row));
}

QCoro::Task<void> TranscriptView::translatePrompt(int row)
{
    // Copies: the transcript or the hooks may be replaced while the sheet is open.
    const TranslatePromptHooks hooks = m_hooks;
    const TranscriptSegment segment = m_model->segmentAt(row);
    const QString language =
        nonEmpty(segment.language).value_or(nonEmpty(m_sourceLanguage).value_or(QStringLiteral("auto")));

    m_choosingLanguage = true;
    // Throws OwnerGone, and nothing else, when the view went meanwhile.
    const std::optional<QString> picked =
        co_await whileAlive(this, pickLanguageHeld(hooks.pickLanguage, language));
    m_choosingLanguage = false;
    if (!picked)
        co_return;

    if (picked->toLower() != language.toLower()) {
        if (hooks.translate)
            co_await whileAlive(this, callHeld(hooks.translate, segment.id, *picked));
        co_return;
    }
    if (!hooks.showMessage)
        co_return;
    const std::optional<QString> name = hooks.localeName ? nonEmpty(hooks.localeName(*picked)) : std::nullopt;
    hooks.showMessage(l10n().alreadyInLanguage(name.value_or(picked->toUpper())));
}

} // namespace vorlen
