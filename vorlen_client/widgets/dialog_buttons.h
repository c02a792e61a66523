#pragma once

class QHBoxLayout;
class QPushButton;
class QString;

namespace vorlen {

// The button row that ends every dialog: right-aligned, a text-style button that dismisses and
// a confirming one in `confirmRole` ("filled", "destructive").
struct DialogButtons
{
    QHBoxLayout* row;
    QPushButton* dismiss;
    QPushButton* confirm;
};

DialogButtons makeDialogButtons(const QString& dismissText, const QString& dismissName,
                                const QString& confirmText, const QString& confirmName,
                                const char* confirmRole = "filled");

} // namespace vorlen
