// The main of every test that uses real widgets: an application on the offscreen platform, with the
// program's own look, and message boxes and file dialogs answered by the tests instead of shown.
#include "appearance.h"
#include "filedialogs.h"
#include "messageboxes.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every test starts from the same seams and ends with every window it opened closed: a window left
// open would take part in the next test (as a parent, a modal, a receiver of events) unseen.
class EveryTestStartsClean : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        resetSeams();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                ADD_FAILURE() << "the test left a window open: " << window->metaObject()->className() << " \""
                              << window->objectName().toStdString() << "\"";
                window->close();
            }
        }
    }

public:
    static void resetSeams() {
        MessageBoxes::stopAnswering();
        MessageBoxes::startAnswering();
        FileDialogs::stopAnswering();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpAppearance(app);
    testing::InitGoogleTest(&argc, argv);
    // Appended, it sees a test's end before the printer does, so a window left open fails that test.
    testing::UnitTest::GetInstance()->listeners().Append(new EveryTestStartsClean);
    EveryTestStartsClean::resetSeams();
    return RUN_ALL_TESTS();
}
