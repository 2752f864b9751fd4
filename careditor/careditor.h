#pragma once

#include <QDialog>

// The car editor: keeps the car records, imports pictures and runs the performance scan.
class TCarEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TCarEditorForm(QWidget* parent = nullptr);
};
