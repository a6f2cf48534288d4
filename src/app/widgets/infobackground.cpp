/*
 * Sets a widget's Base colour to the application's tooltip base or plain base, in all three colour
 * groups, so the look survives window activation and disabling.
 */
#include "app/widgets/infobackground.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

void ShowInfoColour(QWidget &widget, bool info) {
    const QColor color =
        QApplication::palette().color(info ? QPalette::ToolTipBase : QPalette::Base);
    QPalette p = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, color);
    widget.setPalette(p);
}
