/*
 * Nests a canvas in a scroll area that fills the page, and a width-limited column in the canvas.
 * Callers receive the column's layout and fill it, for instance through addLabelledInput.
 */
#include "vorlen_client/widgets/form_column.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

QVBoxLayout* makeFormColumn(QWidget* page, int maxWidth)
{
    auto* scroll = new QScrollArea(page);
    // Lets the canvas follow the viewport's width; otherwise there would be no spare room to
    // centre in.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* canvas = new QWidget;
    auto* centring = new QHBoxLayout(canvas);
    auto* column = new QWidget;
    column->setMaximumWidth(maxWidth);
    centring->addStretch();
    // The column's stretch of 1 beats the side stretches of 0, so it grows to its maximum first
    // and the sides share the rest.
    centring->addWidget(column, 1);
    centring->addStretch();
    scroll->setWidget(canvas);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 48, 24, 48);
    layout->setSpacing(12);
    return layout;
}

QLineEdit* addLabelledInput(QVBoxLayout* column, const QString& label, const QString& objectName)
{
    auto* caption = new QLabel(label);
    setThemeRole(caption, "fieldLabel");
    auto* input = new QLineEdit;
    input->setObjectName(objectName);
    input->setAccessibleName(label);
    caption->setBuddy(input);
    column->addWidget(caption);
    column->addWidget(input);
    return input;
}

void setThemeRole(QWidget* widget, const char* role)
{
    // Qt does not restyle a widget when a dynamic property changes, so set the role before the
    // widget is first shown.
    widget->setProperty("vorlenRole", QString::fromLatin1(role));
}

} // namespace vorlen
