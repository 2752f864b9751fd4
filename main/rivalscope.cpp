#include "appearance.h"
#include "errorreport.h"
#include "main.h"

#include <QApplication>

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

} // namespace

int main(int argc, char* argv[]) {
    RivalscopeApplication app(argc, argv);
    SetUpAppearance(app);

    TMainForm window;
    window.show();
    return QApplication::exec();
}
