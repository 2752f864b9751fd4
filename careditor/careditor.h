#pragma once

#include <QDialog>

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

    void LoadCarList();

    // The selected car's ID (its section name, as stored), or nothing without a selection.
    std::optional<std::string> selectedCarId() const;
    bool scanRunning() const { return scanning; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class ScanInProgress;

    void showSelectedCar();
    QTreeWidgetItem* selectedItem() const;
    QTreeWidgetItem* appendItem(const std::string& carId, const QString& caption);
    void setCaption(QTreeWidgetItem* item, const QString& caption);
    void sortCarList();
    void setCommandsEnabled(bool enabled);

    std::unique_ptr<Ui::CarEditorForm> ui;
    bool scanning = false;
};
