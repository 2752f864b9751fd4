#include "careditor.h"

TCarEditorForm::TCarEditorForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CarEditorForm"));
    setWindowTitle(QStringLiteral("Editovat auta"));
    resize(874, 577);
}
