// The main of every test that uses real widgets: an application on the offscreen platform, with the
// program's own look, and message boxes answered by the tests instead of shown.
#include "appearance.h"
#include "messageboxes.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class AnsweredMessageBoxes : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { MessageBoxes::startAnswering(); }
    void OnTestEnd(const testing::TestInfo&) override {
        MessageBoxes::stopAnswering();
        MessageBoxes::startAnswering();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpAppearance(app);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new AnsweredMessageBoxes);
    MessageBoxes::startAnswering();
    return RUN_ALL_TESTS();
}
