#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

namespace vorlen {

// The scrollable, centred column of at most `maxWidth` that the sign-in screens use.
QVBoxLayout* makeFormColumn(QWidget* page, int maxWidth);

// A labelled single-line input; the label names the input for assistive technology.
QLineEdit* addLabelledInput(QVBoxLayout* column, const QString& label, const QString& objectName);

// Tags a widget with a theme role of the style sheet.
void setThemeRole(QWidget* widget, const char* role);

} // namespace vorlen
