#pragma once

class QWidget;

// Panels come and go with the application state, often from inside one of their own
// handlers (a close button that clears the flag that shows its panel). They are taken
// off screen at once, stop hearing notifications at once, and are deleted later.
void retireWidget(QWidget*& widget);
