#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

namespace Ui {
class AboutBox;
}

// The about window: what the program is, who made it, and a link to its home page.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // The home page the link shows and opens.
    static const QUrl homePage;

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    void CommentsClick();

    // Tests see the address handed to the browser instead of starting one.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void setUrlOpenerForTesting(UrlOpener opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::AboutBox> ui;
    bool linkPressed = false; // a left press began on the link and has not been released yet
};
