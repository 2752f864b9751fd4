/*
 * Drives the main window TMainForm through its named child widgets, over a temporary folder
 * holding carprofiles.ini and cars/<id>.jpg pictures. The fixture writes the files before it
 * builds the form, because the form fills its two selectors when built and, as the tests show,
 * reads the list again only on a sort choice. A player's pick is imitated by setting the index and
 * emitting activated. The form then shows each chosen car's speed, acceleration, handling and
 * total as labels and bars, colours each row, and loads the pictures. Failures are checked through
 * MessageBoxes::shownTexts, and several tests show the window to measure popups, paint pictures or
 * copy to the clipboard.
 */
#include "carfiles.h"
#include "main.h"
#include "messageboxes.h"
#include "namedchild.h"
#include "pictureview.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// Four cars with pictures of their own colours; Golf and GOLF share a name.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        // CRLF line ends and the Golf/GOLF pair: the later car 003 wins for both names, and its
        // speed -7 is shown as 0. Škoda has only a speed, so its other values count as zero.
        folder.write("carprofiles.ini", "[001]\r\nNAME=Golf\r\nspeed=0\r\naccel=89\r\nhandling=178\r\n"
                                        "[002]\r\nNAME=Zonda\r\nspeed=179\r\naccel=179\r\nhandling=179\r\n"
                                        "[003]\r\nNAME=GOLF\r\nspeed=-7\r\naccel=89\r\nhandling=20\r\n"
                                        "[004]\r\nNAME=\xC5\xA0koda\r\nspeed=100\r\n");
        // Each picture is a different solid colour, so a test can tell from one channel whose
        // picture is shown; 004 is upright rather than wide.
        WritePicture(folder, "cars/001.jpg", SolidRaster(80, 60, 200, 0, 0));
        WritePicture(folder, "cars/002.jpg", SolidRaster(80, 60, 0, 200, 0));
        WritePicture(folder, "cars/003.jpg", SolidRaster(80, 60, 0, 0, 200));
        WritePicture(folder, "cars/004.jpg", SolidRaster(60, 80, 200, 200, 0));
        form = std::make_unique<TMainForm>();
    }

    template <typename T>
    T* find(const char* name) {
        return NamedChild<T>(*form, name);
    }
    QComboBox* selector(int k) { return find<QComboBox>(k == 1 ? "CarList1" : "CarList2"); }
    QString label(const char* row, int k) {
        // Value labels and bars are named lbl or pb, then the row, then the panel number, such as
        // lblTotal2 or pbSpeed1.
        return find<QLabel>((std::string("lbl") + row + std::to_string(k)).c_str())->text();
    }
    int bar(const char* row, int k) {
        return find<QProgressBar>((std::string("pb") + row + std::to_string(k)).c_str())->value();
    }
    QColor colour(const char* row, int k) {
        return find<QLabel>((std::string("lbl") + row + std::to_string(k)).c_str())
            ->palette()
            .color(QPalette::WindowText);
    }
    PictureView* picture(int k) { return find<PictureView>(k == 1 ? "CarImage1" : "CarImage2"); }

    // What a player's pick in a selector does.
    void pick(int k, const QString& name) {
        QComboBox* list = selector(k);
        // An exact, case-sensitive match, or "Golf" could find the "GOLF" entry first.
        const int index = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the emit is what makes the form compare.
        emit list->activated(index);
    }
    QStringList entries(int k) {
        QStringList items;
        for (int i = 0; i < selector(k)->count(); ++i) {
            items << selector(k)->itemText(i);
        }
        return items;
    }

    TempFolder folder;
    std::unique_ptr<TMainForm> form;
};

const QColor black(0, 0, 0), green(0, 128, 0), red(255, 0, 0);

TEST_F(MainFormTest, StartsWithFilledSelectorsAndEmptyPanels) {
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral(":: NFS:MW - Rivalscope by Morwick / Překlad by Tobrin ::"));
    for (const char* name : {"GroupBox1", "GroupBox2", "Panel2", "Panel3", "Label1", "Label2", "Label3",
                             "Label7", "Label4", "Label5", "Label6", "Label9"}) {
        find<QWidget>(name);
    }
    for (int k : {1, 2}) {
        // Name order by byte: upper case before lower case, and the name starting with a byte
        // above 127 last.
        EXPECT_EQ(entries(k), (QStringList{QStringLiteral("GOLF"), QStringLiteral("Golf"),
                                           QStringLiteral("Zonda"), QStringLiteral("Škoda")}));
        // Nothing is chosen until the player picks, so both panels start at zero and black.
        EXPECT_EQ(selector(k)->currentIndex(), -1);
        EXPECT_FALSE(picture(k)->hasPicture());
        for (const char* row : {"Speed", "Accel", "Handling", "Total"}) {
            EXPECT_EQ(bar(row, k), 0);
            EXPECT_EQ(label(row, k), QStringLiteral("0"));
            EXPECT_EQ(colour(row, k), black);
        }
    }
    // The total bar spans 300, the sum of three bars of 100.
    EXPECT_EQ(find<QProgressBar>("pbTotal1")->maximum(), 300);
    EXPECT_EQ(find<QProgressBar>("pbSpeed2")->maximum(), 100);
    EXPECT_EQ(form->sortOrder(), SortOrder::Name);
    EXPECT_EQ(find<QGroupBox>("GroupBox1")->title(), QStringLiteral("Auto #1"));
    EXPECT_EQ(find<QLabel>("Label3")->text(), QStringLiteral("Řízení:"));
}

TEST_F(MainFormTest, MenusCarryTheirCaptionsAndSeparators) {
    const auto text = [&](const char* name) { return find<QAction>(name)->text(); };
    EXPECT_EQ(text("Info1"), QStringLiteral("Info ..."));
    EXPECT_EQ(text("CarEditor1"), QStringLiteral("Editor aut"));
    EXPECT_EQ(text("Close1"), QStringLiteral("Zavřít"));
    EXPECT_TRUE(find<QAction>("N1")->isSeparator());
    EXPECT_TRUE(find<QAction>("N2")->isSeparator());
    QStringList sortItems;
    for (QAction* a : find<QMenu>("Sortby1")->actions()) {
        sortItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(sortItems, (QStringList{QStringLiteral("Jméno"), QStringLiteral("-"),
                                      QStringLiteral("Rychlost"), QStringLiteral("Akcelerace"),
                                      QStringLiteral("Řízení"), QStringLiteral("Celkem")}));
    EXPECT_EQ(find<QMenu>("File1")->title(), QStringLiteral("Soubor"));
    EXPECT_EQ(find<QMenu>("Sortby1")->title(), QStringLiteral("Seřadit"));
}

TEST_F(MainFormTest, PickingCarsComparesThemWithBarsTotalsAndColours) {
    pick(1, QStringLiteral("Zonda"));
    // Only the left car is chosen; the right selector's empty name matches no car.
    EXPECT_EQ(label("Speed", 1), QStringLiteral("100"));
    EXPECT_EQ(label("Total", 1), QStringLiteral("300"));
    EXPECT_EQ(bar("Total", 1), 300);
    EXPECT_TRUE(picture(1)->hasPicture());
    EXPECT_GT(picture(1)->currentPicture().row(0)[1], 150) << "Zonda's green picture";
    EXPECT_FALSE(picture(2)->hasPicture());

    pick(2, QStringLiteral("GOLF"));
    // Golf and GOLF: either entry shows the later car, 003.
    EXPECT_EQ(label("Speed", 2), QStringLiteral("0")); // -7 is held as 0
    EXPECT_EQ(label("Accel", 2), QStringLiteral("50"));
    // Handling 20 gives 2000/178 = 11.2, so 11; the total is 0 + 50 + 11 = 61, against Zonda's
    // 300.
    EXPECT_EQ(label("Handling", 2), QStringLiteral("11"));
    EXPECT_EQ(label("Total", 2), QStringLiteral("61"));
    EXPECT_GT(picture(2)->currentPicture().row(0)[2], 150) << "the blue picture of car 003";
    // Zonda is higher in every row, so its labels are green and GOLF's are red.
    for (const char* row : {"Speed", "Accel", "Handling", "Total"}) {
        EXPECT_EQ(colour(row, 1), green) << row;
        EXPECT_EQ(colour(row, 2), red) << row;
    }

    pick(1, QStringLiteral("Golf"));
    EXPECT_EQ(label("Handling", 1), QStringLiteral("11")) << "Golf finds the later GOLF too";
    // Both panels now hold car 003, equal in every row, so every label is black.
    for (const char* row : {"Speed", "Accel", "Handling", "Total"}) {
        EXPECT_EQ(colour(row, 1), black) << row;
        EXPECT_EQ(colour(row, 2), black) << row;
    }
}

// The player's ways to choose: a click in the opened list, and the arrow keys on the closed box.
TEST_F(MainFormTest, AChoiceThroughTheOpenedListOrTheKeyboardComparesTheCar) {
    // Shown and exposed first, so the popup and the mouse click reach real windows.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QComboBox* list = selector(1);
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const int zonda = list->findText(QStringLiteral("Zonda"));
    ASSERT_GE(zonda, 0);
    const QRect row = view->visualRect(view->model()->index(zonda, 0));
    // A click at the centre of Zonda's row in the viewport, as a player would make it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_FALSE(view->window()->isVisible()) << "the list closes";
    EXPECT_EQ(list->currentText(), QStringLiteral("Zonda"));
    EXPECT_EQ(label("Speed", 1), QStringLiteral("100"));
    EXPECT_EQ(label("Total", 1), QStringLiteral("300"));

    // The entries stand in name order: GOLF, Golf, Zonda, Škoda; one key down from Zonda is Škoda.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("Škoda"));
    // Škoda's speed 100 shows as 56 (10000/178 = 56.2).
    EXPECT_EQ(label("Speed", 1), QStringLiteral("56"));
}

TEST_F(MainFormTest, AnEmptySelectionMatchesANamelessCar) {
    // Rewritten after the form was built: the selectors keep the old four names, but the
    // comparison reads the new file, where [002] has no NAME.
    folder.write("carprofiles.ini", "[001]\nNAME=Golf\nspeed=10\n[002]\nspeed=178\n");
    WritePicture(folder, "cars/002.jpg", SolidRaster(40, 30, 9, 9, 9));
    pick(1, QStringLiteral("Golf"));
    // Nothing is picked on the right, so its empty name finds the nameless [002]; 178 gives 100,
    // higher than Golf's 10, so green.
    EXPECT_EQ(label("Speed", 2), QStringLiteral("100"));
    EXPECT_TRUE(picture(2)->hasPicture());
    EXPECT_EQ(colour("Speed", 2), green);
}

TEST_F(MainFormTest, ASortChoiceRefillsBothSelectorsAndKeepsThePanels) {
    pick(1, QStringLiteral("Zonda"));
    pick(2, QStringLiteral("Škoda"));
    QAction* speed = find<QAction>("Speed1");
    // Speed order, descending: Zonda 179, Škoda 100, Golf 0, GOLF -7.
    speed->trigger();
    EXPECT_EQ(form->sortOrder(), SortOrder::Speed);
    EXPECT_FALSE(find<QAction>("Name1")->isChecked());
    for (int k : {1, 2}) {
        EXPECT_EQ(entries(k), (QStringList{QStringLiteral("Zonda"), QStringLiteral("Škoda"),
                                           QStringLiteral("Golf"), QStringLiteral("GOLF")}));
        // The refill clears both selections, yet the panels keep what they showed.
        EXPECT_EQ(selector(k)->currentIndex(), -1);
    }
    EXPECT_EQ(label("Speed", 1), QStringLiteral("100"));
    EXPECT_EQ(label("Speed", 2), QStringLiteral("56"));
    EXPECT_TRUE(picture(1)->hasPicture());

    speed->trigger(); // the checked item again: refilled, still checked
    EXPECT_TRUE(speed->isChecked());
    EXPECT_EQ(selector(1)->count(), 4);

    folder.write("carprofiles.ini", "[001]\nNAME=Only\n");
    EXPECT_EQ(selector(1)->count(), 4) << "the selectors change only on a sort choice";
    // Triggering the fifth sort item reads the file, which now holds a single car.
    find<QAction>("otal1")->trigger();
    EXPECT_EQ(entries(2), QStringList{QStringLiteral("Only")});
}

// The five sort items act as one choice: Name at start, exactly the chosen one checked afterwards,
// and every choice, the checked one again included, reads the file anew.
TEST_F(MainFormTest, TheSortItemsAreOneChoiceAndEveryChoiceReadsTheFileAnew) {
    const char* const items[] = {"Name1", "Speed1", "Acceleration1", "Handling1", "otal1"};
    const auto checked = [&] {
        std::vector<std::string> on;
        for (const char* item : items) {
            if (find<QAction>(item)->isChecked()) {
                on.emplace_back(item);
            }
        }
        return on;
    };
    EXPECT_EQ(checked(), std::vector<std::string>{"Name1"}) << "at start";
    // Name1 appears twice: choosing the already checked item keeps it the only checked one.
    for (const char* item : {"Handling1", "Speed1", "otal1", "Acceleration1", "Name1", "Name1"}) {
        find<QAction>(item)->trigger();
        EXPECT_EQ(checked(), std::vector<std::string>{item});
    }

    // The checked item chosen again, after another program changed the file: its cars, in name order.
    folder.write("carprofiles.ini", "[001]\r\nNAME=Yeti\r\n[002]\r\nNAME=Alfa\r\n");
    find<QAction>("Name1")->trigger();
    for (int k : {1, 2}) {
        EXPECT_EQ(entries(k), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Yeti")}));
    }
}

// The main window reads the file again only on a sort choice, not when the editor closes.
TEST_F(MainFormTest, ClosingTheEditorLeavesTheSelectorsAsTheyWere) {
    const QStringList before = entries(1);
    // The timer fires inside the editor's modal loop once trigger has opened it. The file is
    // rewritten while the editor is open, then the editor closes and trigger returns.
    QTimer::singleShot(0, [&] {
        folder.write("carprofiles.ini", "[001]\r\nNAME=Only\r\n");
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    find<QAction>("CarEditor1")->trigger();
    EXPECT_EQ(entries(1), before);
    EXPECT_EQ(entries(2), before);
}

TEST_F(MainFormTest, AMissingPictureIsReportedAndLeavesThePanelAsItWas) {
    pick(1, QStringLiteral("Zonda"));
    pick(2, QStringLiteral("Golf"));
    const QColor before = colour("Speed", 1);
    // Car 004's picture is removed after two picks have succeeded.
    std::filesystem::remove(folder.file("cars/004.jpg"));
    pick(1, QStringLiteral("Škoda"));
    // Exactly one message, and it names the missing file.
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBoxes::shownTexts()[0].contains(QStringLiteral("004.jpg")))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(label("Speed", 1), QStringLiteral("100")) << "the panel keeps Zonda's numbers";
    EXPECT_GT(picture(1)->currentPicture().row(0)[1], 150) << "and Zonda's green picture";
    EXPECT_EQ(colour("Speed", 1), before);

    // The next event is handled normally.
    pick(1, QStringLiteral("Zonda"));
    // Picking Zonda again loads normally and adds no message.
    EXPECT_EQ(MessageBoxes::shownTexts().size(), 1);
    // Car 003 is the one found for Golf, so this pick loads the broken file.
    folder.write("cars/003.jpg", "not a JPEG at all");
    pick(2, QStringLiteral("Golf"));
    EXPECT_EQ(MessageBoxes::shownTexts().size(), 2) << "a file that is no JPEG fails at once too";
}

TEST_F(MainFormTest, AnEmptyPictureIsReportedOnceWhenFirstDrawn) {
    // An empty picture passes the pick and fails only when painted.
    folder.write("cars/002.jpg", "");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    pick(1, QStringLiteral("Zonda"));
    EXPECT_EQ(label("Total", 1), QStringLiteral("300")) << "the comparison goes on";
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
    // Three repaints give a single message, and the view then holds no picture.
    for (int i = 0; i < 3; ++i) {
        picture(1)->repaint();
        QApplication::processEvents();
    }
    EXPECT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_FALSE(picture(1)->hasPicture());
}

TEST_F(MainFormTest, WithoutACarProfileFileBothPicturesAreCleared) {
    pick(1, QStringLiteral("Zonda"));
    pick(2, QStringLiteral("Golf"));
    // Without the file, a new pick clears both pictures and shows no message, while the total
    // label still reads 300.
    std::filesystem::remove(folder.file("carprofiles.ini"));
    pick(1, QStringLiteral("Zonda"));
    EXPECT_FALSE(picture(1)->hasPicture());
    EXPECT_FALSE(picture(2)->hasPicture());
    EXPECT_EQ(label("Total", 1), QStringLiteral("300"));
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(MainFormTest, PictureViewsFitTheirPictureCentred) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(picture(1)->size(), QSize(297, 201));
    WritePicture(folder, "cars/002.jpg", SolidRaster(800, 600, 0, 200, 0));
    pick(1, QStringLiteral("Zonda"));
    // An 800x600 picture fit into 297x201: height limits, width 201*800/600 = 268, left margin
    // (297-268)/2 = 14.5 truncated to 14, so the picture covers columns 14 to 281.
    EXPECT_EQ(picture(1)->pictureRect(), QRect(14, 0, 268, 201));
    const QImage shot = picture(1)->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(297, 201));
    const auto isPictureGreen = [&](int x) {
        const QColor c(shot.pixel(x, 100));
        return c.red() < 80 && c.green() > 150 && c.blue() < 80;
    };
    EXPECT_TRUE(isPictureGreen(14));
    EXPECT_TRUE(isPictureGreen(281));
    EXPECT_FALSE(isPictureGreen(13)) << "the margins beside the picture stay empty";
    EXPECT_FALSE(isPictureGreen(282));
}

// Ctrl+C copies the two panels as they stand; the copy is read back pixel by pixel where each control
// lies in the window.
TEST_F(MainFormTest, CtrlCPutsThePanelsAsTheyStandOnTheClipboard) {
    form->show();
    // Active, not only exposed, so the key press reaches the window for the shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QWidget* area = form->centralWidget();
    const QPoint origin = find<QGroupBox>("GroupBox1")->pos();
    QImage shot;
    const auto copy = [&] {
        QGuiApplication::clipboard()->clear();
        // The left selector has the focus, as after a choice in it.
        QTest::keyClick(selector(1), Qt::Key_C, Qt::ControlModifier);
        shot = QGuiApplication::clipboard()->image();
    };
    // Where a control lies in the copy.
    const auto place = [&](const char* name) {
        QWidget* w = find<QWidget>(name);
        // Positions are relative to GroupBox1, because the copy starts at the left panel's top
        // left corner.
        return QRect(w->mapTo(area, QPoint(0, 0)) - origin, w->size());
    };
    enum class Ink { dark, greenish, reddish };
    // The colours of the text drawn inside a value label's place.
    const auto inks = [&](const char* row, int k) {
        std::set<Ink> found;
        const QRect r = place((std::string("lbl") + row + std::to_string(k)).c_str());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // These thresholds sort the text's smoothed pixels into three inks; pixels
                // matching none of them are not counted.
                if (c.green() > c.red() + 60 && c.green() > c.blue() + 60) {
                    found.insert(Ink::greenish);
                } else if (c.red() > c.green() + 100 && c.red() > c.blue() + 100) {
                    found.insert(Ink::reddish);
                } else if (c.red() < 90 && c.green() < 90 && c.blue() < 90) {
                    found.insert(Ink::dark);
                }
            }
        }
        return found;
    };
    // The colour at a fraction of a bar's length, on its middle line.
    const auto barAt = [&](const char* row, int k, double fraction) {
        const QRect r = place((std::string("pb") + row + std::to_string(k)).c_str());
        return shot.pixelColor(r.left() + static_cast<int>(fraction * r.width()), r.center().y());
    };
    const auto pictureCentre = [&](int k) {
        return shot.pixelColor(place(k == 1 ? "CarImage1" : "CarImage2").center());
    };

    pick(1, QStringLiteral("Zonda")); // 100, 100, 100: 300
    pick(2, QStringLiteral("GOLF"));  // 0, 50, 11: 61
    copy();
    ASSERT_FALSE(shot.isNull()) << "no image on the clipboard";
    // Two panels, each 301 wide, as tall as the first group box.
    EXPECT_EQ(shot.size(), QSize(2 * 301, find<QGroupBox>("GroupBox1")->height()));
    for (const char* row : {"Speed", "Accel", "Handling", "Total"}) {
        EXPECT_EQ(inks(row, 1), (std::set<Ink>{Ink::greenish})) << row;
        EXPECT_EQ(inks(row, 2), (std::set<Ink>{Ink::reddish})) << row;
    }
    // Zonda's speed bar is full, so 90% along it gives the filled colour; GOLF's acceleration of
    // 50 is filled at 30% and empty at 70%.
    const QColor filled = barAt("Speed", 1, 0.9);
    EXPECT_EQ(barAt("Accel", 2, 0.3), filled) << "GOLF's acceleration bar is filled to its middle";
    EXPECT_NE(barAt("Accel", 2, 0.7), filled);
    EXPECT_NE(barAt("Speed", 2, 0.1), filled) << "and its speed bar is empty";
    EXPECT_GT(pictureCentre(1).green(), 150) << "Zonda's green picture";
    EXPECT_GT(pictureCentre(2).blue(), 150) << "the blue picture of car 003";

    // The next copy is the panels as they stand then: equal cars, black numbers.
    pick(1, QStringLiteral("Golf"));
    copy();
    // Both panels hold car 003, equal in every row, so every label's text is dark.
    for (const char* row : {"Speed", "Accel", "Handling", "Total"}) {
        for (int k : {1, 2}) {
            EXPECT_EQ(inks(row, k), (std::set<Ink>{Ink::dark})) << row << k;
        }
    }
    EXPECT_GT(pictureCentre(1).blue(), 150);
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(MainFormTest, OpensTheEditorAndTheAboutWindowModallyAndCloses) {
    for (const char* item : {"CarEditor1", "Info1"}) {
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The class name tells which window the item opened.
                opened = QString::fromUtf8(modal->metaObject()->className());
                modal->close();
            }
        });
        find<QAction>(item)->trigger();
        EXPECT_EQ(opened,
                  QString::fromUtf8(std::string_view(item) == "Info1" ? "TAboutBox" : "TCarEditorForm"));
    }
    form->show();
    find<QAction>("Close1")->trigger();
    // Close1 hides the form.
    EXPECT_FALSE(form->isVisible());
}

} // namespace

// The opened list of a selector shows at most eight cars and scrolls through the rest, measured on
// the real popup the list opens.
TEST(MainFormSelectors, TheOpenedListShowsAtMostEightCarsAndScrollsThroughTheRest) {
    struct Case {
        const char* name;
        int cars;
        int visibleRows;
        bool scrolls;
    };
    // Three cars fit without scrolling; fourteen and a hundred show only eight rows and a scroll
    // bar.
    for (const Case c : {Case{"three cars", 3, 3, false}, Case{"the demo's fourteen", 14, 8, true},
                         Case{"a game's hundred", 100, 8, true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("carprofiles.ini", GeneratedCarFile(1, c.cars, [](int n) {
                         return EditedAndScannedCar(n, "Car " + std::to_string(n), false, {1, 2, 3});
                     }));
        TMainForm form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (const char* name : {"CarList1", "CarList2"}) {
            QComboBox* list = NamedChild<QComboBox>(form, name);
            ASSERT_EQ(list->count(), c.cars);
            list->showPopup();
            QAbstractItemView* view = list->view();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
            const int row = view->sizeHintForRow(0);
            ASSERT_GT(row, 0);
            // Viewport height divided by the height of one row counts the whole rows visible.
            EXPECT_EQ(view->viewport()->height() / row, c.visibleRows) << name;
            // The popup may be at most one row taller than its visible rows, plus frames and 8
            // pixels of slack.
            EXPECT_LT(view->window()->height(), (c.visibleRows + 1) * row + 2 * view->frameWidth() + 8)
                << name;
            EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.scrolls) << name;
            // Closed before the other selector opens its own popup.
            list->hidePopup();
        }
    }
}
