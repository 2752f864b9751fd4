#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

// Files dropped on a widget from a file manager. A drag that brings local files, and no more of them
// than the widget takes, is accepted; anything else dragged over the widget is refused. The files of
// a drop are handed on in the order given, after the drop has ended, so that the program that sent
// them is not kept waiting while they are worked on.
class FileDrops : public QObject {
    Q_OBJECT

public:
    // Watches target (for a scroll area, its viewport). maxFiles: how many one drop may bring; 0 for any.
    FileDrops(QWidget* target, int maxFiles);

    // The local files among the data's URLs, in their order.
    static QStringList localFiles(const QMimeData* data);

signals:
    void dropped(const QStringList& files);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes(const QMimeData* data) const;

    int maxFiles;
};
