#pragma once
// The background of a list that shows a transfer running: the info colour while it runs, the
// usual base colour otherwise, in every colour group.

class QWidget;

void ShowInfoColour(QWidget &widget, bool info);
