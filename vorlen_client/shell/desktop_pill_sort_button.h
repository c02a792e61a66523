#pragma once

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/shell_button.h"
#include "vorlen_models/sort_mode.h"

#include <QPointer>
#include <functional>

class QMenu;

namespace vorlen {

// The pill that shows the list's sort order and, pressed, offers every order in a menu.
class DesktopPillSortButton : public ShellButton
{
public:
    using SelectAction = std::function<void(SortMode)>;

    // Every order, in the order the menu lists them.
    static constexpr SortMode allModes[] = {SortMode::date,     SortMode::name,     SortMode::folder,
                                            SortMode::duration, SortMode::language, SortMode::updated,
                                            SortMode::topic};

    DesktopPillSortButton(SortMode current, const VorlenL10n& texts, SelectAction onSelected,
                          QWidget* parent = nullptr);

    void setCurrentMode(SortMode mode);
    SortMode currentMode() const { return m_current; }

    // The open menu, if any.
    QMenu* menu() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void openMenu();

    SortMode m_current;
    VorlenL10n m_texts;
    SelectAction m_onSelected;
    QPointer<QMenu> m_menu;
};

} // namespace vorlen
