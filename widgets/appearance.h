#pragma once

class QApplication;

// The look of every window: one style and one font everywhere, so that the captions fit the
// positions they were laid out for on any desktop.
void SetUpAppearance(QApplication& app);
