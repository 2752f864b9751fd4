/*
 * The car editor window shows a two-column list of captions and car IDs read from the profile
 * file, plus the selected car's picture, name and bonus flag. Its commands add, save and delete
 * cars, import a picture, turn dropped files into cars and run the performance scan. Each command
 * runs inside ErrorReport::guarded and does nothing while held is set. CommandsHeld sets held, and
 * ScanInProgress and AddingCars each contain one, so a long command keeps the others disabled
 * until its scope ends. Items added after the load start with an empty caption and get their real
 * one through setCaption, which re-sorts the list whenever a caption changes.
 */
#include "careditor.h"

#include "captionorder.h"
#include "carids.h"
#include "carpicture.h"
#include "displaytext.h"
#include "errorreport.h"
#include "filedialogs.h"
#include "filedrops.h"
#include "jpegdecoder.h"
#include "messageboxes.h"
#include "newcars.h"
#include "performancescan.h"
#include "picturesources.h"
#include "profilefile.h"
#include "ui_careditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QProgressBar>
#include <QProgressDialog>

namespace {

// The car ID is kept as the bytes of its section name; the column shows it as text.
constexpr int carIdRole = Qt::UserRole;

// Reads the stored bytes of the section name, not the column's text, which is only DisplayString's
// rendering of those bytes.
std::string carIdOf(const QTreeWidgetItem* item) {
    return item->data(1, carIdRole).toByteArray().toStdString();
}

// A drop of more files than this shows its progress and can be cancelled between files.
constexpr int filesWithoutProgress = 3;

// The closing message's details: the pictures to take again.
QString withoutBarsDetails(const std::vector<PictureWithoutBars>& pictures) {
    // When no picture lacks bars, the details are empty.
    if (pictures.empty()) {
        return {};
    }
    QString details = QStringLiteral("These pictures show no value bars where the scan reads them:");
    for (const PictureWithoutBars& p : pictures) {
        details += QStringLiteral("\n") + DisplayString(p.fileName) + QStringLiteral(" (") +
                   (p.carName.empty() ? QStringLiteral("no car name") : DisplayString(p.carName)) +
                   QStringLiteral(")");
    }
    return details;
}

QString refusedText(const std::vector<RefusedPicture>& refused) {
    QString text = QStringLiteral("No car was made of these pictures:\n");
    for (const RefusedPicture& r : refused) {
        // Each refusal's reason goes on a line of its own, with its bytes read as UTF-8.
        text += QStringLiteral("\n") + QString::fromUtf8(r.reason);
    }
    return text;
}

} // namespace

// While a long command runs (a scan, new cars from dropped files): the commands that change data or
// start another such command are disabled and do nothing, and the window does not close. Undone on
// every way out, before the closing message or the error report.
class TCarEditorForm::CommandsHeld {
public:
    // held is set before the commands are disabled, and the destructor clears it only after they
    // are enabled again.
    explicit CommandsHeld(TCarEditorForm& editor) : form(editor) {
        form.held = true;
        form.setCommandsEnabled(false);
    }
    ~CommandsHeld() {
        form.setCommandsEnabled(true);
        form.held = false;
    }
    CommandsHeld(const CommandsHeld&) = delete;
    CommandsHeld& operator=(const CommandsHeld&) = delete;

private:
    TCarEditorForm& form;
};

// While the scan runs: the commands held, the wait cursor, the progress shown.
class TCarEditorForm::ScanInProgress {
public:
    // The held member is built before this body runs and destroyed after the destructor's body. So
    // the commands are disabled before the progress shows, and enabled again only after the bar is
    // hidden and the cursor restored.
    explicit ScanInProgress(TCarEditorForm& editor) : form(editor), held(editor) {
        form.scanning = true;
        // A range of 0 to 0 shows a busy bar until the first progress report sets the real range.
        form.ui->pbScan->setRange(0, 0);
        form.ui->pbScan->setValue(0);
        form.ui->pbScan->show();
        // Paired with the restoreOverrideCursor in the destructor.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ScanInProgress() {
        QGuiApplication::restoreOverrideCursor();
        form.ui->pbScan->hide();
        form.scanning = false;
    }
    ScanInProgress(const ScanInProgress&) = delete;
    ScanInProgress& operator=(const ScanInProgress&) = delete;

private:
    TCarEditorForm& form;
    CommandsHeld held;
};

// While dropped files become cars: the commands held and the busy cursor (the window can be used);
// for more than a few files, a progress window with a button that stops before the next file.
class TCarEditorForm::AddingCars {
public:
    AddingCars(TCarEditorForm& editor, qsizetype files) : held(editor) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        // Up to three files go without a progress window. With 4 files the dialog appears and
        // counts from 0 to 4.
        if (files <= filesWithoutProgress) {
            return;
        }
        progress = std::make_unique<QProgressDialog>(&editor);
        progress->setObjectName(QStringLiteral("NewCarsProgress"));
        progress->setWindowTitle(editor.windowTitle());
        progress->setLabelText(QStringLiteral("Nová auta z obrázků"));
        progress->setCancelButtonText(QStringLiteral("Zrušit"));
        auto* bar = new QProgressBar(progress.get());
        // Shows files done over all files, for example "2 / 10".
        bar->setFormat(QStringLiteral("%v / %m"));
        bar->setAlignment(Qt::AlignCenter);
        progress->setBar(bar);
        // With auto close and auto reset off, the dialog stays up at its maximum instead of
        // closing or resetting itself.
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        // Shown at once rather than after a delay.
        progress->setMinimumDuration(0);
        progress->setRange(0, static_cast<int>(files));
        progress->setValue(0);
        progress->show();
    }
    // The cursor is restored first. Members are then destroyed in reverse order, so progress
    // closes its window before held enables the commands again.
    ~AddingCars() { QGuiApplication::restoreOverrideCursor(); }
    AddingCars(const AddingCars&) = delete;
    AddingCars& operator=(const AddingCars&) = delete;

    // Between two files: the progress shown, pending events handled; whether to go on.
    bool step(const NewCarsProgress& p) const {
        if (progress) {
            progress->setValue(p.done);
        }
        // Handling pending events keeps the window drawn and lets a click on the cancel button
        // register before wasCanceled is checked.
        QCoreApplication::processEvents();
        // Without a progress window the drop cannot be stopped, so this is always true.
        return !(progress && progress->wasCanceled());
    }

private:
    CommandsHeld held;
    std::unique_ptr<QProgressDialog> progress;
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

    // Dropped files and Ctrl+V: no control of their own, the window looks as it always did.
    const auto* listDrops = new FileDrops(ui->CarList->viewport(), 0);
    // A drop on the list makes new cars; a drop on the picture imports one picture for the
    // selected car.
    connect(listDrops, &FileDrops::dropped, this,
            [this](const QStringList& files) { CarListDragDrop(files); });
    const auto* pictureDrops = new FileDrops(ui->CarImage, 1);
    connect(pictureDrops, &FileDrops::dropped, this,
            [this](const QStringList& files) { CarImageDragDrop(files); });
    auto* paste = new QAction(this);
    paste->setObjectName(QStringLiteral("PastePicture"));
    paste->setShortcut(QKeySequence::Paste);
    // The action belongs to the dialog itself, and with WindowShortcut, Ctrl+V works wherever the
    // focus is in this window.
    paste->setShortcutContext(Qt::WindowShortcut);
    addAction(paste);
    connect(paste, &QAction::triggered, this, [this] { FormPaste(); });

    // Loads the list only after every connection is made.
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
        // Sections and names both come from one ProfileFile, whose scope ends before the list is
        // touched. The names are paired with the sections by index.
        ProfileFile profile;
        profile.ListSections(sections);
        names = profile.ReadTexts(sections, "NAME", "");
    }
    ui->CarList->clear();
    QStringList captions;
    for (const auto& name : names) {
        captions.append(DisplayString(name));
    }
    // Each index picks both a section and its caption: an order of {1,0} appends the second car
    // first.
    for (const qsizetype i : LoadedCaptionOrder(captions)) {
        appendItem(sections[static_cast<std::size_t>(i)], captions[i]);
    }
}

QTreeWidgetItem* TCarEditorForm::selectedItem() const {
    const QList<QTreeWidgetItem*> selected = ui->CarList->selectedItems();
    // Only the first of the selected items is used.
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
    // An unchanged caption neither sets the text nor sorts, so saving the same name leaves the
    // list as it is.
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
    // Example: captions {"b","a","c"} give the order {1,0,2}, which is not the identity, so the
    // items are put back as a, b, c.
    const std::vector<qsizetype> order = CaptionOrder(captions);
    bool unchanged = true;
    for (std::size_t i = 0; i < order.size(); ++i) {
        unchanged = unchanged && order[i] == static_cast<qsizetype>(i);
    }
    // A list already in order is left alone, so its scroll position and selection stay as they
    // are.
    if (unchanged) {
        return;
    }
    QTreeWidgetItem* selected = selectedItem();
    QTreeWidgetItem* current = list->currentItem();
    // takeChildren removes the items without deleting them. selected and current therefore still
    // point at live items, and both are restored once the items are back.
    const QList<QTreeWidgetItem*> items = list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> reordered;
    reordered.reserve(items.size());
    for (const qsizetype i : order) {
        reordered.append(items[i]);
    }
    list->addTopLevelItems(reordered);
    if (current != nullptr) {
        // NoUpdate moves the current item without touching the selection, which is set separately
        // below.
        list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    if (selected != nullptr) {
        selected->setSelected(true);
        list->scrollToItem(selected);
    }
}

void TCarEditorForm::showSelectedCar() {
    const auto id = selectedCarId();
    // With no selection, nothing shown changes.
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
        if (held) {
            return;
        }
        std::vector<std::string> ids;
        {
            ProfileFile profile;
            profile.ListSections(ids); // a record the list does not show yet (made by a scan) is taken too
        }
        // The list's IDs are added to the file's, and both go to NextFreeCarId.
        for (int i = 0; i < ui->CarList->topLevelItemCount(); ++i) {
            ids.push_back(carIdOf(ui->CarList->topLevelItem(i)));
        }
        const std::string id = NextFreeCarId(ids);
        const QString caption = QStringLiteral("New Car");
        {
            ProfileFile profile;
            bool recordExists = false;
            try {
                // PICTURE is written first, and recordExists becomes true only after that write
                // succeeds, which marks the record as present in the file.
                profile.WriteText(id, "PICTURE", id + ".jpg");
                recordExists = true;
                profile.WriteText(id, "NAME", "New Car");
                profile.WriteFlag(id, "BONUSCAR", false);
            } catch (...) {
                // The list shows the car exactly when the file holds its record.
                if (recordExists) {
                    setCaption(appendItem(id, QString()), caption);
                }
                // The error is rethrown to guarded for its report, after the list has been made to
                // match the file.
                throw;
            }
        }
        // The empty caption differs from "New Car", so setCaption sets the caption and sorts the
        // new car into place.
        setCaption(appendItem(id, QString()), caption);
        MessageBoxes::information(this, QStringLiteral("Car ID: ") + DisplayString(id) +
                                            QStringLiteral(" was successfully created!"));
    });
}

void TCarEditorForm::BSaveClick() {
    ErrorReport::guarded(this, [&] {
        QTreeWidgetItem* item = selectedItem();
        if (held || item == nullptr) {
            return;
        }
        const std::string id = carIdOf(item);
        const QString name = ui->eCarName->text();
        {
            ProfileFile profile;
            // StoredBytes turns the field's text into the bytes written to the file. The caption
            // then becomes the name as typed, and the list re-sorts only if it changed.
            profile.WriteText(id, "NAME", StoredBytes(name));
            profile.WriteFlag(id, "BONUSCAR", ui->cBonusCar->isChecked());
        }
        setCaption(item, name);
    });
}

void TCarEditorForm::BDelClick() {
    ErrorReport::guarded(this, [&] {
        QTreeWidgetItem* item = selectedItem();
        if (held || item == nullptr) {
            return;
        }
        const QString question =
            QStringLiteral("Do you really want to delete \"") + item->text(0) + QStringLiteral("\" ?");
        // If the user does not confirm, nothing is changed.
        if (!MessageBoxes::confirm(this, question)) {
            return;
        }
        {
            ProfileFile profile;
            profile.DropSection(carIdOf(item));
        }
        // Deleting the item also removes it from the list.
        delete item;
        ui->CarList->clearSelection();
        ui->CarList->setCurrentItem(nullptr);
        // If the remaining cars are already in order this returns at once. After a load that left
        // nameless cars at the end, it sorts them in.
        sortCarList();
    });
}

// Shared by the picture commands. import writes the picture for the car ID and returns its path,
// which is decoded and shown. If import throws, the shown picture stays as it was and the error
// reaches the caller's guarded.
void TCarEditorForm::importForSelectedCar(
    const std::function<std::string(const std::string& carId)>& import) {
    const QTreeWidgetItem* item = selectedItem();
    if (held || item == nullptr) {
        return;
    }
    ui->CarImage->setPicture(JpegDecoder::decodeFile(import(carIdOf(item))));
}

void TCarEditorForm::BImportPicClick() {
    ErrorReport::guarded(this, [&] {
        // Checked before the file dialog opens, so nothing is asked while commands are held or no
        // car is selected.
        if (held || selectedItem() == nullptr) {
            return;
        }
        const QString chosen = FileDialogs::openPicture(this);
        if (chosen.isEmpty()) {
            return;
        }
        importForSelectedCar([&](const std::string& id) {
            // encodeName gives the chosen name as the bytes of a local file name.
            return ImportPictureFile(QFile::encodeName(chosen).toStdString(), id);
        });
    });
}

void TCarEditorForm::CarImageDragDrop(const QStringList& files) {
    ErrorReport::guarded(this, [&] {
        // A drop of several files on the picture does nothing. held and the selection are checked
        // in importForSelectedCar.
        if (files.size() != 1) {
            return;
        }
        importForSelectedCar([&](const std::string& id) {
            return ImportPictureFile(QFile::encodeName(files.front()).toStdString(), id);
        });
    });
}

void TCarEditorForm::FormPaste() {
    ErrorReport::guarded(this, [&] {
        if (held || selectedItem() == nullptr) {
            return;
        }
        const QImage image = QGuiApplication::clipboard()->image();
        if (image.isNull()) {
            return; // text or nothing on the clipboard
        }
        importForSelectedCar([&](const std::string& id) { return ImportImage(image, id); });
    });
}

void TCarEditorForm::CarListDragDrop(const QStringList& files) {
    ErrorReport::guarded(this, [&] {
        if (held || files.isEmpty()) {
            return;
        }
        // The IDs already listed go to NewCarsFromPictures along with the dropped files.
        std::vector<std::string> listed;
        for (int i = 0; i < ui->CarList->topLevelItemCount(); ++i) {
            listed.push_back(carIdOf(ui->CarList->topLevelItem(i)));
        }
        NewCarsReport report;
        {
            // adding ends at the close of this block. The cursor, the progress window and the held
            // commands are all undone before any refusal message.
            const AddingCars adding(*this, files.size());
            report = NewCarsFromPictures(files, listed, [&](const NewCarsProgress& progress) {
                if (progress.made != nullptr) {
                    // Each car is listed and sorted in as soon as it is reported, before the next
                    // file is handled.
                    setCaption(appendItem(progress.made->id, QString()), DisplayString(progress.made->name));
                }
                return adding.step(progress);
            });
        }
        // Pictures that made no car are named together in one error message after the drop.
        if (!report.refused.empty()) {
            MessageBoxes::error(this, refusedText(report.refused));
        }
    });
}

void TCarEditorForm::BScanClick() {
    ErrorReport::guarded(this, [&] {
        if (held) {
            return;
        }
        std::vector<PictureWithoutBars> withoutBars;
        {
            // This scope ends before the message, so the cursor, the bar and the commands are back
            // to normal when the message shows.
            const ScanInProgress inProgress(*this);
            withoutBars = ScanPerformance([&](const ScanProgress& progress) {
                // Every report sets the range from its total, replacing the busy range set by
                // ScanInProgress.
                ui->pbScan->setRange(0, progress.total);
                ui->pbScan->setValue(progress.done);
                // This callback returns nothing, so the scan cannot be stopped here. Handling
                // events only keeps the window drawn and the bar moving.
                QCoreApplication::processEvents();
            });
        }
        MessageBoxes::information(this, QStringLiteral("Performance scan successfull!"),
                                  withoutBarsDetails(withoutBars));
    });
}

void TCarEditorForm::setCommandsEnabled(bool enabled) {
    // These five actions are the commands disabled while a long command runs.
    for (QAction* command : {ui->BNew, ui->BSave, ui->BDel, ui->BImportPic, ui->BScan}) {
        command->setEnabled(enabled);
    }
}

// Escape also ends in reject, so while held neither Escape nor a call to reject closes the window.
void TCarEditorForm::reject() {
    // Closing in the middle of a scan would hide the window while it goes on writing.
    if (!held) {
        QDialog::reject();
    }
}

void TCarEditorForm::closeEvent(QCloseEvent* event) {
    if (held) {
        // Ignoring the event keeps the window open, so the close box has no effect until held is
        // cleared.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
