#pragma once

class QColor;
class QWidget;

// Places a window in the middle of the primary screen's free area (left alone without a screen).
void CentreOnScreen(QWidget& window);

// The colour of a label's text in every state of its window.
void SetTextColour(QWidget& label, const QColor& colour);
