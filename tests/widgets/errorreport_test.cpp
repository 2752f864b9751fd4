#include "errorreport.h"
#include "messageboxes.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A command that failed with wait cursors still on: the report takes every one off, so the player
// never sees a busy cursor over the error box or after it.
TEST(ErrorReport, AnEscapedErrorIsReportedWithItsTextAndNoWaitCursorLeft) {
    const struct {
        const char* what;
        void (*work)();
        const char* shown;
    } cases[] = {
        {"a standard error", [] { throw std::runtime_error("The car profile file cannot be read"); },
         "The car profile file cannot be read"},
        {"anything else", [] { throw 42; }, "An unknown error occurred."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxes::shownTexts().clear();
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); // a command run from inside another
        ErrorReport::guarded(nullptr, c.work);
        EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{QString::fromUtf8(c.shown)});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        while (QGuiApplication::overrideCursor() != nullptr) {
            QGuiApplication::restoreOverrideCursor();
        }
    }
}

} // namespace
