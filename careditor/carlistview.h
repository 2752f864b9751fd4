#pragma once

#include <QTreeWidget>

// The editor's car list. It tells the editor of every completed left click anywhere in it and of
// every key released in it, each after the list has updated its selection (a click on empty space
// leaves no car selected).
class CarListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit CarListView(QWidget* parent = nullptr);

signals:
    void clickCompleted();
    void keyReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool leftPressed = false;
};
