#pragma once

#include <QDialog>

// The about window: what the program is, who made it, and a link to its home page.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
};
