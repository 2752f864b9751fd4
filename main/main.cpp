/*
 * Builds the comparison window: two panels, each made of a car selector, a picture view and four
 * bars with value labels, filled from the car profile file. Both selectors are refilled from
 * BuildCarList when the window is created and whenever a sort item is chosen. Choosing a car in
 * either one redraws both panels through ShowComparison, which then colours each row's pair of
 * labels by comparing the two panels' bar values. Each handler runs its work through
 * ErrorReport::guarded, so a failure is reported instead of leaving the handler half done.
 */
#include "main.h"

#include "about.h"
#include "careditor.h"
#include "carpicture.h"
#include "comparison.h"
#include "displaytext.h"
#include "errorreport.h"
#include "pictureview.h"
#include "ui_main.h"
#include "windowlook.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// A screen reader reads a label by its accessible name alone, which would hide the number: the value
// label's name is its bar's name with the number after it ("Auto #1: Maximálka 67").
void showPosition(QLabel& label, const QProgressBar& bar) {
    // The number comes from the bar rather than from the value given to it, so the label shows the
    // position the bar actually holds.
    const QString number = QString::number(bar.value());
    label.setText(number);
    label.setAccessibleName(bar.accessibleName() + u' ' + number);
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>()) {
    ui->setupUi(this);
    // Separators go in front of Close1 and Speed1; insertSeparator returns the new separator's
    // action, and that action is what gets the name.
    ui->File1->insertSeparator(ui->Close1)->setObjectName(QStringLiteral("N2"));
    ui->Sortby1->insertSeparator(ui->Speed1)->setObjectName(QStringLiteral("N1"));

    // panels[0] holds the controls numbered 1 and panels[1] those numbered 2. Bars and labels
    // share the row order of PanelPositions, so a row index means the same row everywhere.
    panels = {Panel{ui->CarList1,
                    ui->CarImage1,
                    {ui->pbSpeed1, ui->pbAccel1, ui->pbHandling1, ui->pbTotal1},
                    {ui->lblSpeed1, ui->lblAccel1, ui->lblHandling1, ui->lblTotal1}},
              Panel{ui->CarList2,
                    ui->CarImage2,
                    {ui->pbSpeed2, ui->pbAccel2, ui->pbHandling2, ui->pbTotal2},
                    {ui->lblSpeed2, ui->lblAccel2, ui->lblHandling2, ui->lblTotal2}}};
    for (QGroupBox* box : {ui->GroupBox1, ui->GroupBox2}) {
        // A thin frame as the panels were laid out for: the picture view gets the box's full width less 4.
        // The style's own frame is wider (3 pixels), and Designer can only add to it, so this stays here.
        const QMargins m = box->contentsMargins();
        box->setContentsMargins(2, m.top(), 2, 2);
    }
    for (const Panel& p : panels) {
        p.image->setCentred(true);
        // Both selectors call the same handler: a change in either one redraws both panels, since
        // the colours depend on both.
        connect(p.list, &QComboBox::activated, this, [this] { CarList1Change(); });
        for (std::size_t row = 0; row < 4; ++row) {
            // Before any car is chosen, each label shows its bar's starting value, in black.
            showPosition(*p.labels[row], *p.bars[row]);
            SetTextColour(*p.labels[row], labelBlack);
        }
    }
    for (QAction* item : sortItems()) {
        // item is captured by value, so each action passes itself to Name1Click.
        connect(item, &QAction::triggered, this, [this, item] { Name1Click(item); });
    }
    connect(ui->Info1, &QAction::triggered, this, [this] { Info1Click(); });
    connect(ui->CarEditor1, &QAction::triggered, this, [this] { CarEditor1Click(); });
    connect(ui->Close1, &QAction::triggered, this, [this] { Close1Click(); });
    connect(ui->Copy1, &QAction::triggered, this, [this] { Copy1Click(); });

    CentreOnScreen(*this);
    FormCreate();
}

TMainForm::~TMainForm() = default;

std::array<QAction*, 5> TMainForm::sortItems() const {
    return {ui->Name1, ui->Speed1, ui->Acceleration1, ui->Handling1, ui->otal1};
}

SortOrder TMainForm::sortOrder() const {
    const auto items = sortItems();
    constexpr SortOrder orders[] = {SortOrder::Name, SortOrder::Speed, SortOrder::Acceleration,
                                    SortOrder::Handling, SortOrder::Total};
    // sortItems and orders list the same five items in the same order, so the first checked item
    // gives its order; with none checked the list is sorted by name.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isChecked()) {
            return orders[i];
        }
    }
    return SortOrder::Name;
}

void TMainForm::refill(QComboBox* selector) {
    // Each call reads the profile file afresh, so filling both selectors takes two reads.
    const std::vector<std::string> names = BuildCarList(sortOrder());
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(names.size()));
    for (const auto& name : names) {
        entries.append(DisplayString(name));
    }
    selector->clear();
    selector->addItems(entries);
    // No car is left chosen after a refill; ShowComparison treats an index below 0 as an empty
    // name.
    selector->setCurrentIndex(-1);
}

void TMainForm::FormCreate() {
    ErrorReport::guarded(this, [&] {
        refill(ui->CarList1);
        refill(ui->CarList2);
    });
}

void TMainForm::CarList1Change() {
    ErrorReport::guarded(this, [&] { ShowComparison(); });
}

void TMainForm::ShowComparison() {
    for (Panel& p : panels) {
        // An unset index gives an empty name rather than whatever text the list still holds.
        const QString name = p.list->currentIndex() < 0 ? QString() : p.list->currentText();
        const std::string id = FindCarId(name);
        if (id.empty()) {
            p.image->clear(); // the numbers keep what they showed
            continue;
        }
        // PanelPositions are already clamped to the bars' ranges before they are set.
        p.image->loadFromFile(CarPicturePath(id));
        const PanelPositions positions = ReadPanelPositions(id);
        for (std::size_t row = 0; row < 4; ++row) {
            p.bars[row]->setValue(positions.bars[row]);
            showPosition(*p.labels[row], *p.bars[row]);
        }
    }
    // Colours are set only after both panels are updated, because each row compares the two
    // panels' current bar values, including the values a panel kept when its name found no car.
    for (std::size_t row = 0; row < 4; ++row) {
        const RowColours colours = CompareRow(panels[0].bars[row]->value(), panels[1].bars[row]->value());
        const QColor* colour[] = {&colours.first, &colours.second};
        for (std::size_t k = 0; k < 2; ++k) {
            SetTextColour(*panels[k].labels[row], *colour[k]);
        }
    }
}

void TMainForm::Name1Click(QAction* clicked) {
    ErrorReport::guarded(this, [&] {
        for (QAction* item : sortItems()) {
            item->setChecked(false);
        }
        // The sort items are made exclusive by hand: all are unchecked, then the clicked one is
        // checked, so sortOrder sees exactly one. Refilling both selectors then leaves neither
        // with a car chosen.
        clicked->setChecked(true);
        refill(ui->CarList1);
        refill(ui->CarList2);
    });
}

void TMainForm::Info1Click() {
    ErrorReport::guarded(this, [&] {
        // The dialog lives on the stack and exec blocks until it is closed; an exception from it
        // reaches guarded.
        TAboutBox box(this);
        box.exec();
    });
}

void TMainForm::CarEditor1Click() {
    ErrorReport::guarded(this, [&] {
        TCarEditorForm editor(this);
        editor.exec();
    });
}

void TMainForm::Close1Click() { close(); }

// The two panels as they are drawn, pictures, bars and coloured numbers, ready to paste into a chat.
void TMainForm::Copy1Click() {
    ErrorReport::guarded(this, [&] {
        // The rectangle spans both group boxes and anything between them. Their geometries are
        // used as coordinates in centralWidget, which is what grab takes.
        const QRect both = ui->GroupBox1->geometry().united(ui->GroupBox2->geometry());
        QGuiApplication::clipboard()->setImage(ui->centralWidget->grab(both).toImage());
    });
}
