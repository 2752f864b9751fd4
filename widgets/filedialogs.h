#pragma once

#include <QString>

class QWidget;

// Every file dialog of the program goes through here, so that tests can answer them in advance.
class FileDialogs {
public:
    // The picture to import: a file-open dialog for JPEG files with a preview of the highlighted
    // picture. The name typed need not exist. Returns "" when the player cancels.
    static QString openPicture(QWidget* parent);

    // Tests: the next dialog is not shown but answered with this name ("" cancels).
    static void answerNext(const QString& fileName);
    static void stopAnswering();
    static int shownCount();
};
