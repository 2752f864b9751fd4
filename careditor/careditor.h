#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTreeWidgetItem;

namespace Ui {
class CarEditorForm;
}

// The car editor: keeps the car records, imports pictures and runs the performance scan. Every
// command reads and writes the car profile file directly; nothing is kept when the window closes.
// Control and handler names (CarList, BNew, ToolButton3, BNewClick, ...) are the program's fixed
// vocabulary, as in the main window.
class TCarEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TCarEditorForm(QWidget* parent = nullptr);
    ~TCarEditorForm() override;

    // Event handlers.
    void FormCreate();
    void CarListClick();
    void CarListKeyUp();
    void BNewClick();
    void BSaveClick();
    void BDelClick();
    void BImportPicClick();
    void BScanClick();
    // Picture files dropped on the list become new cars; one dropped on the picture, or an image
    // pasted with Ctrl+V, becomes the selected car's picture.
    void CarListDragDrop(const QStringList& files);
    void CarImageDragDrop(const QStringList& files);
    void FormPaste();

    void LoadCarList();

    // The selected car's ID (its section name, as stored), or nothing without a selection.
    std::optional<std::string> selectedCarId() const;
    bool scanRunning() const { return scanning; }
    // A scan or the new cars of a drop: the data commands do nothing meanwhile.
    bool commandsHeld() const { return held; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class CommandsHeld;
    class ScanInProgress;
    class AddingCars;

    void showSelectedCar();
    QTreeWidgetItem* selectedItem() const;
    QTreeWidgetItem* appendItem(const std::string& carId, const QString& caption);
    void setCaption(QTreeWidgetItem* item, const QString& caption);
    void sortCarList();
    void setCommandsEnabled(bool enabled);
    // Runs an import for the selected car and shows the picture it wrote; nothing without a car.
    void importForSelectedCar(const std::function<std::string(const std::string& carId)>& import);

    std::unique_ptr<Ui::CarEditorForm> ui;
    bool held = false;
    bool scanning = false;
};
