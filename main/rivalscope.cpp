#include "appearance.h"
#include "errorreport.h"
#include "main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The last line of defence: an exception that a handler let through is reported here instead of
// unwinding into Qt, and the event loop goes on.
class RivalscopeApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ErrorReport::show(activeWindow(), e);
        } catch (...) {
            ErrorReport::showUnknown(activeWindow());
        }
        return false;
    }
};

// Qt's texts of the standard buttons in the player's language: from the program's own folder when it
// was installed as a portable folder, else from the system's Qt.
void installQtTranslation(QApplication& app) {
    auto* translator = new QTranslator(&app);
    const QString own = QApplication::applicationDirPath() + QStringLiteral("/translations");
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), own) ||
        translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    RivalscopeApplication app(argc, argv);
    SetUpAppearance(app);
    installQtTranslation(app);

    TMainForm window;
    window.show();
    return QApplication::exec();
}
