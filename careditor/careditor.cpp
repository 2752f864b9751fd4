#include "careditor.h"

#include "captionorder.h"
#include "carids.h"
#include "carpicture.h"
#include "displaytext.h"
#include "errorreport.h"
#include "filedialogs.h"
#include "jpegdecoder.h"
#include "messageboxes.h"
#include "performancescan.h"
#include "pictureimport.h"
#include "profilefile.h"
#include "ui_careditor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>

namespace {

// The car ID is kept as the bytes of its section name; the column shows it as text.
constexpr int carIdRole = Qt::UserRole;

std::string carIdOf(const QTreeWidgetItem* item) {
    return item->data(1, carIdRole).toByteArray().toStdString();
}

} // namespace

// While the scan runs: the wait cursor, the commands that change data or scan again disabled, the
// progress shown. Undone on every way out, before the closing message or the error report.
class TCarEditorForm::ScanInProgress {
public:
    explicit ScanInProgress(TCarEditorForm& editor) : form(editor) {
        form.scanning = true;
        form.setCommandsEnabled(false);
        form.ui->pbScan->setRange(0, 0);
        form.ui->pbScan->setValue(0);
        form.ui->pbScan->show();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ScanInProgress() {
        QGuiApplication::restoreOverrideCursor();
        form.ui->pbScan->hide();
        form.setCommandsEnabled(true);
        form.scanning = false;
    }
    ScanInProgress(const ScanInProgress&) = delete;
    ScanInProgress& operator=(const ScanInProgress&) = delete;

private:
    TCarEditorForm& form;
};

TCarEditorForm::TCarEditorForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CarEditorForm>()) {
    ui->setupUi(this);
    ui->ToolBar1->actions().at(4)->setObjectName(QStringLiteral("ToolButton3"));
    ui->CarImage->setCentred(false);

    QTreeWidget* list = ui->CarList;
    // The name column keeps its width; the ID column takes what is left, so no sideways scrolling.
    // (Designer has no per-column resize modes; the rest of the header is in the layout.)
    list->header()->setSectionsClickable(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->setColumnWidth(0, 200);
    // The selected car stays marked while the name field has the focus.
    QPalette palette = list->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    list->setPalette(palette);

    connect(ui->CarList, &CarListView::clickCompleted, this, [this] { CarListClick(); });
    connect(ui->CarList, &CarListView::keyReleased, this, [this] { CarListKeyUp(); });
    connect(ui->BNew, &QAction::triggered, this, [this] { BNewClick(); });
    connect(ui->BSave, &QAction::triggered, this, [this] { BSaveClick(); });
    connect(ui->BDel, &QAction::triggered, this, [this] { BDelClick(); });
    connect(ui->BImportPic, &QAction::triggered, this, [this] { BImportPicClick(); });
    connect(ui->BScan, &QAction::triggered, this, [this] { BScanClick(); });

    FormCreate();
}

TCarEditorForm::~TCarEditorForm() = default;

void TCarEditorForm::FormCreate() {
    ErrorReport::guarded(this, [&] { LoadCarList(); });
}

void TCarEditorForm::CarListClick() {
    ErrorReport::guarded(this, [&] { showSelectedCar(); });
}

void TCarEditorForm::CarListKeyUp() {
    ErrorReport::guarded(this, [&] { showSelectedCar(); });
}

void TCarEditorForm::LoadCarList() {
    std::vector<std::string> sections;
    std::vector<std::string> names;
    {
        ProfileFile profile;
        profile.ListSections(sections);
        names = profile.ReadTexts(sections, "NAME", "");
    }
    ui->CarList->clear();
    QStringList captions;
    for (const auto& name : names) {
        captions.append(DisplayString(name));
    }
    for (const qsizetype i : LoadedCaptionOrder(captions)) {
        appendItem(sections[static_cast<std::size_t>(i)], captions[i]);
    }
}

QTreeWidgetItem* TCarEditorForm::selectedItem() const {
    const QList<QTreeWidgetItem*> selected = ui->CarList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

std::optional<std::string> TCarEditorForm::selectedCarId() const {
    const QTreeWidgetItem* item = selectedItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return carIdOf(item);
}

QTreeWidgetItem* TCarEditorForm::appendItem(const std::string& carId, const QString& caption) {
    auto* item = new QTreeWidgetItem(ui->CarList);
    item->setText(0, caption);
    item->setText(1, DisplayString(carId));
    item->setData(1, carIdRole, QByteArray::fromStdString(carId));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void TCarEditorForm::setCaption(QTreeWidgetItem* item, const QString& caption) {
    if (item->text(0) == caption) {
        return;
    }
    item->setText(0, caption);
    sortCarList();
}

void TCarEditorForm::sortCarList() {
    QTreeWidget* list = ui->CarList;
    QStringList captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        captions.append(list->topLevelItem(i)->text(0));
    }
    const std::vector<qsizetype> order = CaptionOrder(captions);
    bool unchanged = true;
    for (std::size_t i = 0; i < order.size(); ++i) {
        unchanged = unchanged && order[i] == static_cast<qsizetype>(i);
    }
    if (unchanged) {
        return;
    }
    QTreeWidgetItem* selected = selectedItem();
    QTreeWidgetItem* current = list->currentItem();
    const QList<QTreeWidgetItem*> items = list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> reordered;
    reordered.reserve(items.size());
    for (const qsizetype i : order) {
        reordered.append(items[i]);
    }
    list->addTopLevelItems(reordered);
    if (current != nullptr) {
        list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    if (selected != nullptr) {
        selected->setSelected(true);
        list->scrollToItem(selected);
    }
}

void TCarEditorForm::showSelectedCar() {
    const auto id = selectedCarId();
    if (!id) {
        return;
    }
    try {
        ui->CarImage->showFile(CarPicturePath(*id));
    } catch (const std::exception&) {
        ui->CarImage->clear(); // a car without a usable picture is shown without one, silently
    }
    ProfileFile profile;
    ui->eCarName->setText(DisplayString(profile.ReadText(*id, "NAME", "")));
    ui->cBonusCar->setChecked(profile.ReadFlag(*id, "BONUSCAR", false));
}

void TCarEditorForm::BNewClick() {
    ErrorReport::guarded(this, [&] {
        if (scanning) {
            return;
        }
        std::vector<std::string> ids;
        {
            ProfileFile profile;
            profile.ListSections(ids); // a record the list does not show yet (made by a scan) is taken too
        }
        for (int i = 0; i < ui->CarList->topLevelItemCount(); ++i) {
            ids.push_back(carIdOf(ui->CarList->topLevelItem(i)));
        }
        const std::string id = NextFreeCarId(ids);
        const QString caption = QStringLiteral("New Car");
        {
            ProfileFile profile;
            bool recordExists = false;
            try {
                profile.WriteText(id, "PICTURE", id + ".jpg");
                recordExists = true;
                profile.WriteText(id, "NAME", "New Car");
                profile.WriteFlag(id, "BONUSCAR", false);
            } catch (...) {
                // The list shows the car exactly when the file holds its record.
                if (recordExists) {
                    setCaption(appendItem(id, QString()), caption);
                }
                throw;
            }
        }
        setCaption(appendItem(id, QString()), caption);
        MessageBoxes::information(this, QStringLiteral("Car ID: ") + DisplayString(id) +
                                            QStringLiteral(" was successfully created!"));
    });
}

void TCarEditorForm::BSaveClick() {
    ErrorReport::guarded(this, [&] {
        QTreeWidgetItem* item = selectedItem();
        if (scanning || item == nullptr) {
            return;
        }
        const std::string id = carIdOf(item);
        const QString name = ui->eCarName->text();
        {
            ProfileFile profile;
            profile.WriteText(id, "NAME", StoredBytes(name));
            profile.WriteFlag(id, "BONUSCAR", ui->cBonusCar->isChecked());
        }
        setCaption(item, name);
    });
}

void TCarEditorForm::BDelClick() {
    ErrorReport::guarded(this, [&] {
        QTreeWidgetItem* item = selectedItem();
        if (scanning || item == nullptr) {
            return;
        }
        const QString question =
            QStringLiteral("Do you really want to delete \"") + item->text(0) + QStringLiteral("\" ?");
        if (!MessageBoxes::confirm(this, question)) {
            return;
        }
        {
            ProfileFile profile;
            profile.DropSection(carIdOf(item));
        }
        delete item;
        ui->CarList->clearSelection();
        ui->CarList->setCurrentItem(nullptr);
        sortCarList();
    });
}

void TCarEditorForm::BImportPicClick() {
    ErrorReport::guarded(this, [&] {
        QTreeWidgetItem* item = selectedItem();
        if (scanning || item == nullptr) {
            return;
        }
        const QString chosen = FileDialogs::openPicture(this);
        if (chosen.isEmpty()) {
            return;
        }
        const std::string written = ImportPicture(QFile::encodeName(chosen).toStdString(), carIdOf(item));
        ui->CarImage->setPicture(JpegDecoder::decodeFile(written));
    });
}

void TCarEditorForm::BScanClick() {
    ErrorReport::guarded(this, [&] {
        if (scanning) {
            return;
        }
        {
            const ScanInProgress inProgress(*this);
            ScanPerformance([&](const ScanProgress& progress) {
                ui->pbScan->setRange(0, progress.total);
                ui->pbScan->setValue(progress.done);
                QCoreApplication::processEvents();
            });
        }
        MessageBoxes::information(this, QStringLiteral("Performance scan successfull!"));
    });
}

void TCarEditorForm::setCommandsEnabled(bool enabled) {
    for (QAction* command : {ui->BNew, ui->BSave, ui->BDel, ui->BImportPic, ui->BScan}) {
        command->setEnabled(enabled);
    }
}

void TCarEditorForm::reject() {
    // Closing in the middle of a scan would hide the window while it goes on writing.
    if (!scanning) {
        QDialog::reject();
    }
}

void TCarEditorForm::closeEvent(QCloseEvent* event) {
    if (scanning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
