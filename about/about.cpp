#include "about.h"

#include "errorreport.h"
#include "programicon.h"
#include "ui_about.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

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
    QFont bold = ui->ProductName->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    ui->ProductName->setFont(bold);

    // The link: blue, underlined, a hand over it; a click hands the address to the browser.
    ui->Comments->setText(homePage.toString());
    QFont underlined = ui->Comments->font();
    underlined.setUnderline(true);
    ui->Comments->setFont(underlined);
    QPalette palette = ui->Comments->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    ui->Comments->setPalette(palette);
    ui->Comments->setCursor(Qt::PointingHandCursor);
    ui->Comments->installEventFilter(this);

    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TAboutBox::~TAboutBox() = default;

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Comments && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        CommentsClick();
        return true;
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
