#pragma once

#include "carlist.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class PictureView;

namespace Ui {
class MainForm;
}

// The main window: two car panels side by side, the sort menu, and the commands that open the car
// editor and the about window.
//
// The names of the window, its controls and handlers (TMainForm, CarList1, otal1, N1, Name1Click, ...)
// are the program's fixed vocabulary, kept from its original design, odd ones included ("otal1" is
// the "Total" menu item): tests, layouts and notes refer to them, so they are not to be "fixed".
//
// A screen reader tells the controls apart by their accessible names, which say the panel and the row.
// Qt names a drop-down list on Linux by its chosen entry and takes the panel from a label whose buddy
// it is: the layout gives each selector a hidden one (lblCarList1, lblCarList2).
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    SortOrder sortOrder() const;

    // Event handlers.
    void FormCreate();
    void CarList1Change();
    void Name1Click(QAction* clicked);
    void Info1Click();
    void CarEditor1Click();
    void Close1Click();
    void Copy1Click();

    void ShowComparison();

private:
    struct Panel {
        QComboBox* list;
        PictureView* image;
        std::array<QProgressBar*, 4> bars; // speed, acceleration, handling, total
        std::array<QLabel*, 4> labels;
    };

    void refill(QComboBox* selector);
    std::array<QAction*, 5> sortItems() const;

    std::unique_ptr<Ui::MainForm> ui;
    std::array<Panel, 2> panels;
};
