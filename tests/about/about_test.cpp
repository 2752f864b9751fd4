/*
 * Tests the about dialog's fixed layout, its link label and how it closes. SetUp swaps the
 * dialog's URL opener for one that records each URL into opened, so no browser starts. It then
 * shows the box and waits until the window is exposed, so that mouse and key events reach it.
 * TearDown clears the opener again, because the recording lambda points into this fixture.
 * Controls are looked up by object name through NamedChild.
 */
#include "about.h"
#include "namedchild.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class AboutBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test checks opened instead of what a browser would do.
        TAboutBox::setUrlOpenerForTesting([this](const QUrl& url) { opened.push_back(url); });
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    void TearDown() override { TAboutBox::setUrlOpenerForTesting({}); }

    template <typename T>
    T* find(const char* name) {
        return NamedChild<T>(box, name);
    }

    // Declared before box, so it outlives the box whose opener writes into it.
    std::vector<QUrl> opened;
    TAboutBox box;
};

TEST_F(AboutBoxTest, ShowsTheGameTheMakerAndTheLink) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Info"));
    // An exact pixel size; equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(box.size(), QSize(298, 140));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "a fixed dialog";
    EXPECT_EQ(find<QLabel>("ProductName")->text(), QStringLiteral("Need for Speed Most Wanted"));
    EXPECT_TRUE(find<QLabel>("ProductName")->font().bold());
    EXPECT_EQ(find<QLabel>("Version")->text(), QStringLiteral("Rivalscope by Morwick"));
    EXPECT_EQ(find<QLabel>("Label1")->text(), QStringLiteral("Visit me:"));
    QLabel* link = find<QLabel>("Comments");
    EXPECT_EQ(link->text(), TAboutBox::homePage.toString());
    EXPECT_TRUE(link->font().underline());
    // Pure blue, underlined text and the pointing-hand cursor make this label look like a link.
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(find<QLabel>("ProgramIcon")->pixmap().isNull());
    EXPECT_EQ(find<QWidget>("Panel1")->geometry(), QRect(8, 8, 281, 98));
    EXPECT_EQ(find<QPushButton>("OKButton")->geometry(), QRect(111, 110, 75, 25));
    EXPECT_TRUE(find<QPushButton>("OKButton")->isDefault());
    // Every text fits its label.
    for (const char* name : {"ProductName", "Version", "Label1", "Comments"}) {
        QLabel* label = find<QLabel>(name);
        // The text's width in the label's own font must not exceed the label's width, so no
        // caption is clipped.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << name;
    }
}

TEST_F(AboutBoxTest, AClickOnTheLinkHandsExactlyTheAddressToTheBrowser) {
    QTest::mouseClick(find<QLabel>("Comments"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], TAboutBox::homePage);
    // A click on another label must open nothing, and the count stays at 1.
    QTest::mouseClick(find<QLabel>("Version"), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);
}

// A click is a press and a release over the link; each click opens the address once.
TEST_F(AboutBoxTest, TheLinkOpensOncePerClickAndOnlyWhenReleasedOverIt) {
    QLabel* link = find<QLabel>("Comments");
    const QPoint inside = link->rect().center();
    // Twenty pixels past the bottom-right corner lies outside the label.
    const QPoint outside = link->rect().bottomRight() + QPoint(20, 20);
    // Each gesture comes with the number of times it must open the address.
    const struct {
        const char* name;
        std::function<void()> gesture;
        std::size_t opened;
    } cases[] = {
        {"pressed on the link, released outside",
         [&] {
             QTest::mousePress(link, Qt::LeftButton, {}, inside);
             QTest::mouseRelease(link, Qt::LeftButton, {}, outside);
         },
         0},
        {"released on the link without a press there",
         [&] { QTest::mouseRelease(link, Qt::LeftButton, {}, inside); }, 0},
        // As the window system delivers one: a click, then a press that is a double click, and its release.
        {"a double click",
         [&] {
             QTest::mouseClick(link, Qt::LeftButton, {}, inside);
             // mouseDClick sends the double-click press. With its release, the whole gesture must
             // add nothing beyond the first click's one opening.
             QTest::mouseDClick(link, Qt::LeftButton, {}, inside);
             QTest::mouseRelease(link, Qt::LeftButton, {}, inside);
         },
         1},
        {"the right button", [&] { QTest::mouseClick(link, Qt::RightButton, {}, inside); }, 0},
        {"two clicks",
         [&] {
             QTest::mouseClick(link, Qt::LeftButton, {}, inside);
             QTest::mouseClick(link, Qt::LeftButton, {}, inside);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one box, so the count is reset before each one.
        opened.clear();
        c.gesture();
        EXPECT_EQ(opened.size(), c.opened);
    }
}

TEST_F(AboutBoxTest, ClosesWithOkButNotWithEscape) {
    // Escape must leave the dialog open, which QDialog would otherwise treat as reject.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible());
    // Return presses the default button, OK, and accepts the dialog.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);

    // The dialog is shown again to check the button itself: Space on the focused OK button clicks
    // it.
    box.show();
    find<QPushButton>("OKButton")->setFocus();
    QTest::keyClick(find<QPushButton>("OKButton"), Qt::Key_Space);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

} // namespace
