#include "about.h"

#include "errorreport.h"
#include "programicon.h"
#include "ui_about.h"
#include "windowlook.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

TAboutBox::UrlOpener& opener() {
    static TAboutBox::UrlOpener open;
    return open;
}

} // namespace

const QUrl TAboutBox::homePage(QStringLiteral("https://rivalscope.example.org/"));

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::AboutBox>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(298, 140);
    setWindowIcon(ProgramIcon());

    ui->ProgramIcon->setPixmap(ProgramIcon().pixmap(32, 32));
    // Designer's fonts have point sizes only, and the window is laid out in pixels.
    QFont bold = ui->ProductName->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    ui->ProductName->setFont(bold);

    // The link looks as the layout draws it (blue, underlined, a hand over it); a click hands the
    // address to the browser.
    ui->Comments->setText(homePage.toString());
    ui->Comments->installEventFilter(this);

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);

    CentreOnScreen(*this);
}

TAboutBox::~TAboutBox() = default;

// A click is a left press and its release, both over the link: one click opens the address once. The
// second press of a double click arrives as a double-click event and starts no click of its own.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui->Comments) {
        return QDialog::eventFilter(watched, event);
    }
    const auto leftButton = [event] { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (leftButton()) {
            linkPressed = true;
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (leftButton()) {
            linkPressed = false;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (leftButton()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const bool click = linkPressed && ui->Comments->rect().contains(at);
            linkPressed = false;
            if (click) {
                CommentsClick();
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::CommentsClick() {
    ErrorReport::guarded(this, [&] {
        if (opener()) {
            opener()(homePage);
        } else {
            QDesktopServices::openUrl(homePage);
        }
    });
}

void TAboutBox::setUrlOpenerForTesting(UrlOpener open) { opener() = std::move(open); }

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore(); // this window closes with OK or its close box only
        return;
    }
    QDialog::keyPressEvent(event);
}
