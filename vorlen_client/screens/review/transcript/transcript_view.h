#pragma once

#include "vorlen_client/screens/review/transcript/row_heights.h"
#include "vorlen_client/screens/review/transcript/segment_locator.h"
#include "vorlen_client/screens/review/transcript/translate_prompt_hooks.h"

#include <QListView>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace vorlen {

struct Transcript;
class TranscriptSegmentDelegate;
class TranscriptSegmentModel;

// The transcript of the review screen, following playback: the segment being played is
// highlighted and brought into view, a click on a segment's text seeks to its start (Return on
// the focused row too), and a double click (Shift+Return) offers to translate it.
//
// Rows differ in height (their text wraps), and a long meeting has tens of thousands of them:
// rows are measured only when they come into view and stand at an estimate from their text's
// length until then. Measuring a row above the one at the top of the viewport moves the scroll
// position along, so that what is on screen stays where it is.
class TranscriptView : public QListView
{
    Q_OBJECT

public:
    // Where the current segment is brought to: 0 puts it at the top, 1 at the bottom.
    static constexpr double scrollAlignment = 0.25;
    static constexpr int scrollDurationMs = 220;

    explicit TranscriptView(QWidget* parent = nullptr);
    ~TranscriptView() override;

    // The same pointer again changes nothing. Another transcript with as many segments keeps
    // the scroll position and forgets which segment was last brought into view; one with
    // another number of segments starts over at the top.
    void setTranscript(std::shared_ptr<const Transcript> transcript);
    // The playback position: moves the highlight and, when the current segment is another one
    // than was last brought into view, scrolls it into view. Between segments nothing is
    // highlighted and nothing scrolls.
    void setPosition(qint64 ms);
    std::optional<int> currentSegment() const;
    // The transcript's language, for segments without their own.
    void setSourceLanguage(std::optional<QString> language);
    // Empty: clicks do not seek.
    void setSeek(std::function<void(qint64)> seek);
    // Without pickLanguage a double click does nothing.
    void setTranslatePromptHooks(TranslatePromptHooks hooks);

    TranscriptSegmentModel* segmentModel() const { return m_model; }
    // The segment last brought into view; none at first and after another transcript.
    std::optional<int> lastScrolledSegment() const { return m_lastScrolled; }
    // The scroll position that shows the row at scrollAlignment (measuring what it needs).
    int scrollTargetFor(int row);
    bool isScrollAnimating() const;
    // Jumps to where a running scroll animation would end.
    void finishScrollAnimation();
    // 0 scrolls without animating.
    void setScrollAnimationDuration(int ms);
    // Where a row's text is, in viewport coordinates.
    QRect segmentTextRect(int row);
    // What a double click on the row does.
    void promptTranslation(int row);
    // How many rows have been measured at the current width (the others stand at estimates).
    int measuredRowCount() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QSize viewportSizeHint() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyPosition();
    void seekTo(int row);
    QCoro::Task<void> translatePrompt(int row);

    // Estimates for every row at the viewport's width.
    void rebuildHeights();
    void updateScrollRange();
    // Measures one row; a change above the row at the top of the viewport moves the scroll
    // position with it (noted in m_shiftAbove until applied).
    void measureRow(int row);
    // Measures the rows from `row` up that fill `above` pixels over it.
    void measureUpFrom(int row, int above);
    // Measures what the viewport shows until that stays put; true when anything moved.
    bool settle();
    void setScrollValue(int value);
    // After heights changed: the scroll range follows them, the anchor row (and how far its top
    // was above the viewport's) stays where it was on screen, then the rows in view are measured.
    void relayoutKeeping(int anchorRow, qint64 anchorOffset);
    void rememberAnchor();
    void scrollToSegment(int row);
    void applyScrollAnimation(double progress);
    void stopScrollAnimation();

    TranscriptSegmentModel* m_model;
    TranscriptSegmentDelegate* m_delegate;
    SegmentLocator m_locator;
    qint64 m_position = 0;
    std::optional<int> m_lastScrolled;
    std::optional<QString> m_sourceLanguage;
    std::function<void(qint64)> m_seek;
    TranslatePromptHooks m_hooks;
    bool m_choosingLanguage = false;
    int m_pressedRow = -1;

    RowHeights m_heights;
    std::vector<bool> m_measured;
    int m_layoutWidth = -1;
    // The row at the top of the viewport when last settled, and how far its top was above it.
    int m_anchorRow = -1;
    qint64 m_anchorOffset = 0;
    qint64 m_shiftAbove = 0;
    bool m_settling = false;

    QVariantAnimation* m_scrollAnimation;
    int m_scrollDurationMs = scrollDurationMs;
    int m_scrollRow = -1;
    double m_scrollStart = 0;
};

} // namespace vorlen
