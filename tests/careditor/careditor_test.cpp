/*
 * Drives the car editor window through its real controls against a temporary game folder. Each
 * test writes the profile file and pictures into folder, opens a fresh form, and then acts on it.
 * It checks the list rows, the fields, the profile values on disk and the texts that the
 * message-box layer recorded. MessageBoxes and FileDialogs answer questions and dialogs, except
 * where a test stops them and drives the real box from a zero-delay timer. A Czech default locale
 * is held for each test's whole lifetime.
 */
#include "careditor.h"

#include "filedialogs.h"
#include "messageboxes.h"
#include "namedchild.h"
#include "paths.h"
#include "pictureview.h"
#include "profilefile.h"
#include "profilevalues.h"
#include "scopeddefaultlocale.h"
#include "tempfolder.h"
#include "testpictures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shorthand, so expected texts with accents can be written as UTF-8 literals.
QString fromUtf8(const char* text) { return QString::fromUtf8(text); }

using Row = std::pair<QString, QString>; // caption, car ID

class CarEditorTest : public testing::Test {
protected:
    // Replaces the whole profile file, so each loop iteration starts from its own records.
    void profile(const std::string& content) const { folder.write("carprofiles.ini", content); }
    // A picture that scans to 14, 24 and 34 on a regular car.
    void picture(const std::string& name) const {
        WritePicture(folder, "cars/" + name, BarPicture(ValueBars({14, 24, 34})));
    }

    std::unique_ptr<TCarEditorForm> open() {
        auto form = std::make_unique<TCarEditorForm>();
        form->show();
        // Lets events posted while showing be handled before the test reads the form.
        QCoreApplication::processEvents();
        return form;
    }

    template <typename T>
    static T* control(const TCarEditorForm& form, const char* name) {
        return NamedChild<T>(form, name);
    }
    static QTreeWidget* list(const TCarEditorForm& f) { return control<QTreeWidget>(f, "CarList"); }
    static QLineEdit* nameField(const TCarEditorForm& f) { return control<QLineEdit>(f, "eCarName"); }
    static QCheckBox* bonusBox(const TCarEditorForm& f) { return control<QCheckBox>(f, "cBonusCar"); }
    static PictureView* view(const TCarEditorForm& f) { return control<PictureView>(f, "CarImage"); }
    static QAction* command(const TCarEditorForm& f, const char* name) { return control<QAction>(f, name); }

    // Rows in display order as (caption, ID) pairs; the ID is column 1.
    static std::vector<Row> rows(const TCarEditorForm& f) {
        std::vector<Row> result;
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list(f)->topLevelItem(i);
            result.emplace_back(item->text(0), item->text(1));
        }
        return result;
    }
    // Finds the row by its ID column. A missing ID records a test failure and returns null instead
    // of stopping the test.
    static QTreeWidgetItem* item(const TCarEditorForm& f, const QString& id) {
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i) {
            if (list(f)->topLevelItem(i)->text(1) == id) {
                return list(f)->topLevelItem(i);
            }
        }
        ADD_FAILURE() << "no car " << id.toStdString();
        return nullptr;
    }
    // A real left click on the car's row.
    static void click(const TCarEditorForm& f, const QString& id) {
        QTreeWidget* l = list(f);
        // Clicks the centre of the row's rectangle on the viewport, where the tree takes mouse
        // events, so selection and the form's click handling both run.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item(f, id)).center());
    }
    static void selectOnly(TCarEditorForm& f, const QString& id) {
        // Sets the current item and calls the click handler directly, for tests that need a car
        // selected but not the mouse path.
        list(f)->setCurrentItem(item(f, id));
        f.CarListClick();
    }

    // Held for the fixture's lifetime and destroyed after folder, so every step of a test runs
    // under the Czech locale.
    const ScopedDefaultLocale czech{QLocale(QLocale::Czech, QLocale::Czechia)};
    TempFolder folder;
};

TEST_F(CarEditorTest, TheWindowHasItsControlsUnderTheirNames) {
    const auto form = open();
    EXPECT_EQ(form->objectName(), QStringLiteral("CarEditorForm"));
    EXPECT_EQ(form->windowTitle(), fromUtf8("Editovat auta"));
    EXPECT_EQ(control<QGroupBox>(*form, "GroupBox1")->title(), fromUtf8("Seznam aut"));
    EXPECT_EQ(control<QLabel>(*form, "Label1")->text(), fromUtf8("Jméno auta:"));
    EXPECT_EQ(bonusBox(*form)->text(), fromUtf8("Bonus auto"));
    // These three are only looked up by name; nothing more about them is checked.
    for (const char* name : {"Panel1", "Panel2", "ToolButton3"}) {
        NamedChild<QObject>(*form, name);
    }
    EXPECT_FALSE(view(*form)->isCentred());

    const struct {
        const char* name;
        const char* hint;
    } commands[] = {{"BNew", "Nové auto"},    {"BSave", "Uložit auto"},
                    {"BDel", "Smazat auto"},  {"BImportPic", "Nový obrázek auta"},
                    {"ToolButton3", nullptr}, {"BScan", "Start performance scan"}};
    // Six actions in this order, the separator counted as one of them.
    const QList<QAction*> onToolbar = control<QToolBar>(*form, "ToolBar1")->actions();
    ASSERT_EQ(onToolbar.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto& c = commands[i];
        QAction* action = onToolbar[i];
        EXPECT_EQ(action->objectName(), QString::fromLatin1(c.name));
        if (c.hint == nullptr) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->toolTip(), fromUtf8(c.hint));
        // Drawn for the screen's own density: 32 pixels on a 2x screen, not 16 stretched.
        const QPixmap sharp = action->icon().pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32)) << c.name;
        const QImage image = sharp.toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
            }
        }
        // More than 100 fully opaque pixels out of 32*32 = 1024 rules out an empty or nearly blank
        // icon.
        EXPECT_GT(opaque, 100) << c.name << " draws next to nothing";
    }

    QTreeWidget* l = list(*form);
    EXPECT_EQ(l->headerItem()->text(0), fromUtf8("Jméno"));
    EXPECT_EQ(l->headerItem()->text(1), fromUtf8("ID Auta"));
    EXPECT_EQ(l->columnWidth(0), 200);
    EXPECT_TRUE(l->headerItem()->textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(l->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(l->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(l->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(CarEditorTest, TheSelectionStaysMarkedWhenTheListLosesTheFocus) {
    // Under a desktop palette that dims the selection of inactive widgets.
    const QPalette desktop = QApplication::palette();
    QPalette dimming = desktop;
    dimming.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
    dimming.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::darkGray);
    // Set before open(), so the list is built under the dimming palette. The desktop palette is
    // put back right after its palette is read.
    QApplication::setPalette(dimming);
    const auto form = open();
    const QPalette shown = list(*form)->palette();
    QApplication::setPalette(desktop);
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Equal inactive and active colours mean the selection looks the same whether or not the
        // list has the focus.
        EXPECT_EQ(shown.color(QPalette::Inactive, role), shown.color(QPalette::Active, role)) << role;
    }
}

TEST_F(CarEditorTest, LoadsEveryRecordOrderedByCaption) {
    // Records are CRLF-separated. 005 has only BONUSCAR, 007 has an empty NAME, and 006's NAME
    // bytes are not valid UTF-8.
    profile("[001]\r\nNAME=Zonda\r\n[002]\r\nNAME=alfa\r\n[003]\r\nNAME=\xC4\x8Cmel\xC3\xA1k\r\n[004]"
            "\r\nNAME=C\xC3\xADvka\r\n"
            "[005]\r\nBONUSCAR=1\r\n[006]\r\nNAME=\x8Akoda\r\n[007]\r\nNAME=\r\n");
    const auto form = open();
    // 005 has no name but cars with names follow it, so it is sorted in; 007 is the last car and its
    // empty caption never changed, so it stays at the end until the next sort. 006 is a Windows-1250 name.
    EXPECT_EQ(rows(*form), (std::vector<Row>{{fromUtf8(""), fromUtf8("005")},
                                             {fromUtf8("alfa"), fromUtf8("002")},
                                             {fromUtf8("Cívka"), fromUtf8("004")},
                                             {fromUtf8("Čmelák"), fromUtf8("003")},
                                             {fromUtf8("Škoda"), fromUtf8("006")},
                                             {fromUtf8("Zonda"), fromUtf8("001")},
                                             {fromUtf8(""), fromUtf8("007")}}));
    // IDs are right-aligned in each row, not only in the header.
    EXPECT_TRUE(item(*form, fromUtf8("005"))->textAlignment(1) & Qt::AlignRight);
}

TEST_F(CarEditorTest, AClickOnAHeaderDoesNotSort) {
    // Ordered by ID either way, or by name downwards, the list would read differently.
    profile("[001]\r\nNAME=b\r\n[002]\r\nNAME=c\r\n[003]\r\nNAME=a\r\n");
    const auto form = open();
    const std::vector<Row> byCaption = {
        {fromUtf8("a"), fromUtf8("003")}, {fromUtf8("b"), fromUtf8("001")}, {fromUtf8("c"), fromUtf8("002")}};
    ASSERT_EQ(rows(*form), byCaption);
    QHeaderView* header = list(*form)->header();
    // Clicks five pixels into the ID column's header section, at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(rows(*form), byCaption);
}

TEST_F(CarEditorTest, ShowsTheSelectedCarOnEveryClickAndKeyRelease) {
    profile(
        "[001]\r\nNAME=Alfa\r\nBONUSCAR=1\r\n[002]\r\nNAME=Beta\r\n[003]\r\nNAME=Gama\r\nBONUSCAR=0x1\r\n");
    picture("001.jpg");
    picture("003.JPG");
    const auto form = open();

    click(*form, fromUtf8("001"));
    EXPECT_EQ(nameField(*form)->text(), fromUtf8("Alfa"));
    EXPECT_TRUE(bonusBox(*form)->isChecked());
    EXPECT_EQ(view(*form)->currentPicture().width, 800);

    // A key alone moves the selection, and the form must follow it just as it follows a click.
    QTest::keyClick(list(*form), Qt::Key_Down);
    EXPECT_EQ(nameField(*form)->text(), fromUtf8("Beta"));
    EXPECT_FALSE(bonusBox(*form)->isChecked());
    EXPECT_FALSE(view(*form)->hasPicture()) << "002 has no picture";

    QTest::keyClick(list(*form), Qt::Key_Down);
    EXPECT_EQ(nameField(*form)->text(), fromUtf8("Gama"));
    EXPECT_TRUE(bonusBox(*form)->isChecked());
    EXPECT_TRUE(view(*form)->hasPicture()) << "003.JPG is 003's picture";

    // A click on empty space leaves no car selected; the fields keep what they show.
    QTreeWidget* l = list(*form);
    // Five pixels above the viewport's bottom, below the three rows.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(20, l->viewport()->height() - 5));
    EXPECT_TRUE(l->selectedItems().isEmpty());
    EXPECT_FALSE(form->selectedCarId().has_value());
    EXPECT_EQ(nameField(*form)->text(), fromUtf8("Gama"));
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(CarEditorTest, APictureThatCannotBeShownClearsTheViewWithoutAMessage) {
    // Each case gives the car named Bad a picture that cannot be shown, or an ID that must not
    // find one.
    const struct {
        const char* what;
        const char* id;
        void (*make)(const TempFolder&);
    } cases[] = {
        {"missing", "bad", [](const TempFolder&) {}},
        {"not a JPEG", "bad", [](const TempFolder& f) { f.write("cars/bad.jpg", std::string("GIF89a")); }},
        {"an empty file", "bad", [](const TempFolder& f) { f.write("cars/bad.jpg", std::string()); }},
        {"a folder", "bad", [](const TempFolder& f) { fs::create_directories(f.file("cars/bad.jpg")); }},
        // IDs that are no plain file names never reach outside the picture folder, nor into a folder.
        {"an ID leading out of the picture folder", "../outside",
         [](const TempFolder& f) { f.write("outside.jpg", Jpeg(BarPicture({}))); }},
        {"an ID with a folder in it", "sub/car",
         [](const TempFolder& f) { f.write("cars/sub/car.jpg", Jpeg(BarPicture({}))); }},
        {"an ID with a backslash", "sub\\car",
         [](const TempFolder& f) { f.write("cars/sub\\car.jpg", Jpeg(BarPicture({}))); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a picture folder holding only good.jpg.
        fs::remove_all(folder.file("cars"));
        picture("good.jpg");
        c.make(folder);
        profile(std::string("[good]\r\nNAME=Good\r\n[") + c.id + "]\r\nNAME=Bad\r\n");
        const auto form = open();
        selectOnly(*form, fromUtf8("good"));
        // A picture must show first, so that its absence afterwards proves the view was cleared.
        ASSERT_TRUE(view(*form)->hasPicture());
        selectOnly(*form, QString::fromUtf8(c.id));
        QCoreApplication::processEvents(); // a deferred report would come with the next paint
        EXPECT_FALSE(view(*form)->hasPicture()) << c.what;
        EXPECT_EQ(nameField(*form)->text(), fromUtf8("Bad")) << c.what;
        EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty())
            << c.what << ": " << MessageBoxes::shownTexts().join(fromUtf8("|")).toStdString();
    }
}

TEST_F(CarEditorTest, ANewCarGetsTheSmallestFreeIdAndItsRecord) {
    const struct {
        std::string before;
        const char* id;
    } cases[] = {
        {"[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Zeta\r\n[004]\r\nNAME=Omega\r\n", "003"},
        {"", "001"},
        {"[extra]\r\npicture=extra.jpg\r\nspeed=5\r\n", "001"},
    };
    for (const auto& c : cases) {
        profile(c.before);
        const auto form = open();
        const auto rowsBefore = rows(*form);
        // Typed but never saved: the new command must leave these fields as they are.
        nameField(*form)->setText(fromUtf8("typed"));
        bonusBox(*form)->setChecked(true);
        // Cleared after open(), so only the message from the new command is compared.
        MessageBoxes::shownTexts().clear();

        command(*form, "BNew")->trigger();

        EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{QStringLiteral("Car ID: ") + fromUtf8(c.id) +
                                                          QStringLiteral(" was successfully created!")});
        EXPECT_EQ(ProfileValue(c.id, "PICTURE"), std::string(c.id) + ".jpg");
        EXPECT_EQ(ProfileValue(c.id, "NAME"), "New Car");
        EXPECT_EQ(ProfileValue(c.id, "BONUSCAR"), "0");
        // The old rows plus the new one, stably sorted by locale-aware caption; the form's order
        // must equal this.
        auto expected = rowsBefore;
        expected.emplace_back(fromUtf8("New Car"), fromUtf8(c.id));
        std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        EXPECT_EQ(rows(*form), expected);
        // The new car is listed but not selected.
        EXPECT_FALSE(form->selectedCarId().has_value());
        EXPECT_EQ(nameField(*form)->text(), fromUtf8("typed"));
        EXPECT_TRUE(bonusBox(*form)->isChecked());
    }
}

// Loaded, the nameless cars after the last named one stay at the end; the next caption that changes
// sorts the whole list, and a save that keeps the caption sorts nothing.
TEST_F(CarEditorTest, NamelessCarsAtTheEndMoveOnlyWhenACaptionChanges) {
    const std::string records = "[001]\r\nNAME=Zeta\r\n[002]\r\nNAME=Alfa\r\n[003]\r\nNAME=\r\n";
    const std::vector<Row> loaded{{fromUtf8("Alfa"), fromUtf8("002")},
                                  {fromUtf8("Zeta"), fromUtf8("001")},
                                  {QString(), fromUtf8("003")}};
    {
        profile(records);
        const auto form = open();
        ASSERT_EQ(rows(*form), loaded);
        selectOnly(*form, fromUtf8("002"));
        command(*form, "BSave")->trigger(); // the same name again
        EXPECT_EQ(rows(*form), loaded) << "an unchanged caption does not sort";
    }
    {
        profile(records);
        const auto form = open();
        // The new car gets 004, since 003 is taken even though it has no name. Its caption then
        // sorts the whole list, and the empty caption of 003 moves to the front.
        command(*form, "BNew")->trigger();
        EXPECT_EQ(rows(*form), (std::vector<Row>{{QString(), fromUtf8("003")},
                                                 {fromUtf8("Alfa"), fromUtf8("002")},
                                                 {fromUtf8("New Car"), fromUtf8("004")},
                                                 {fromUtf8("Zeta"), fromUtf8("001")}}))
            << "the new caption sorts the whole list";
    }
}

TEST_F(CarEditorTest, ANewCarDoesNotTakeTheIdOfARecordMadeSinceTheListWasLoaded) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const auto form = open();
    {
        // Writes a record behind the open form's back, as another part of the program would; the
        // block ends this ProfileFile before the form acts.
        ProfileFile p;
        p.WriteText("002", "picture", "002.jpg"); // as a scan of a new picture does
    }
    // The form must consult the file, not its loaded list. So 002 is skipped, the new car is 003,
    // and 002's record gets no NAME.
    command(*form, "BNew")->trigger();
    EXPECT_EQ(item(*form, fromUtf8("003"))->text(0), fromUtf8("New Car"));
    EXPECT_EQ(ProfileValue("002", "NAME"), std::nullopt);
}

TEST_F(CarEditorTest, ARefusedNewCarLeavesNoCarInTheList) {
    profile("[001]\r\nNAME=Alfa\r\n");
    // Mode 0444 makes the profile read-only, so writing the new record fails.
    chmod(ProfilePath().c_str(), 0444);
    const auto form = open();
    command(*form, "BNew")->trigger();
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    // The failure message must name the profile file's path.
    EXPECT_TRUE(MessageBoxes::shownTexts()[0].contains(QString::fromStdString(ProfilePath())))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(rows(*form), (std::vector<Row>{{fromUtf8("Alfa"), fromUtf8("001")}}));
    // The file is unchanged byte for byte.
    EXPECT_EQ(ReadWholeFile(ProfilePath()), "[001]\r\nNAME=Alfa\r\n");
}

TEST_F(CarEditorTest, SaveWritesTheNameAndTheFlagAndSortsTheNewCaption) {
    profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Beta\r\nBONUSCAR=1\r\n[003]\r\nNAME=Gama\r\n");
    const auto form = open();
    selectOnly(*form, fromUtf8("001"));
    nameField(*form)->setText(fromUtf8("Žihadlo"));
    bonusBox(*form)->setChecked(true);
    command(*form, "BSave")->trigger();
    // The saved NAME holds the UTF-8 bytes of the typed text.
    EXPECT_EQ(ProfileValue("001", "NAME"), "\xC5\xBDihadlo");
    EXPECT_EQ(ProfileValue("001", "BONUSCAR"), "1");
    EXPECT_EQ(rows(*form), (std::vector<Row>{{fromUtf8("Beta"), fromUtf8("002")},
                                             {fromUtf8("Gama"), fromUtf8("003")},
                                             {fromUtf8("Žihadlo"), fromUtf8("001")}}));
    EXPECT_EQ(form->selectedCarId(), "001") << "the saved car stays selected";

    // An empty name is saved as an empty NAME and an empty caption.
    selectOnly(*form, fromUtf8("002"));
    nameField(*form)->clear();
    bonusBox(*form)->setChecked(false);
    command(*form, "BSave")->trigger();
    EXPECT_EQ(ProfileValue("002", "NAME"), "");
    EXPECT_EQ(ProfileValue("002", "BONUSCAR"), "0");
    // An empty caption sorts to the front of the list.
    EXPECT_EQ(rows(*form).front(), (Row{fromUtf8(""), fromUtf8("002")}));
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(CarEditorTest, CommandsThatNeedACarDoNothingWithoutOne) {
    const std::string content = "[001]\r\nNAME=Alfa\r\n";
    profile(content);
    const auto form = open();
    // Text typed with no car selected; save and delete must both leave the file, the list and the
    // messages alone.
    nameField(*form)->setText(fromUtf8("Other"));
    command(*form, "BSave")->trigger();
    command(*form, "BDel")->trigger();
    EXPECT_EQ(ReadWholeFile(ProfilePath()), content);
    EXPECT_EQ(rows(*form), (std::vector<Row>{{fromUtf8("Alfa"), fromUtf8("001")}}));
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(CarEditorTest, DeleteAsksAndOnlyYesDeletes) {
    const struct {
        MessageBoxes::Answer answer;
        bool deleted;
    } cases[] = {{MessageBoxes::Answer::Yes, true}, {MessageBoxes::Answer::Cancel, false}};
    for (const auto& c : cases) {
        profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Golf\r\nBONUSCAR=1\r\n[003]\r\nNAME=Zeta\r\n");
        picture("002.jpg");
        const auto form = open();
        selectOnly(*form, fromUtf8("002"));
        MessageBoxes::shownTexts().clear();
        // The stub answers the next question with this answer and records the question's text.
        MessageBoxes::answerNext(c.answer);
        command(*form, "BDel")->trigger();

        EXPECT_EQ(MessageBoxes::shownTexts(),
                  QStringList{fromUtf8("Do you really want to delete \"Golf\" ?")});
        EXPECT_EQ(ProfileValue("002", "NAME").has_value(), !c.deleted);
        EXPECT_TRUE(fs::exists(folder.file("cars/002.jpg"))) << "the picture stays";
        if (c.deleted) {
            EXPECT_EQ(rows(*form), (std::vector<Row>{{fromUtf8("Alfa"), fromUtf8("001")},
                                                     {fromUtf8("Zeta"), fromUtf8("003")}}));
            EXPECT_FALSE(form->selectedCarId().has_value());
            // The removed car is still shown until another one is chosen.
            EXPECT_EQ(nameField(*form)->text(), fromUtf8("Golf"));
            EXPECT_TRUE(bonusBox(*form)->isChecked());
            EXPECT_TRUE(view(*form)->hasPicture());
        } else {
            EXPECT_EQ(rows(*form).size(), 3u);
            EXPECT_EQ(form->selectedCarId(), "002");
        }
    }
}

// The real question box: Yes is the default (Enter), Escape and the close box keep the car, and a
// name from the data is shown as it stands, never read as markup.
TEST_F(CarEditorTest, TheRealDeleteQuestionAnswersByKeyboardAndShowsTheNameAsPlainText) {
    enum class Reply { Enter, Escape, CloseBox };
    const struct {
        const char* name;
        Reply reply;
        bool deleted;
    } cases[] = {{"Enter answers Yes", Reply::Enter, true},
                 {"Escape keeps the car", Reply::Escape, false},
                 {"the close box keeps the car", Reply::CloseBox, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name with markup tags shows whether the box would render it as rich text.
        profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=<b>Golf</b>\r\n");
        const auto form = open();
        selectOnly(*form, fromUtf8("002"));
        // The real modal box opens from here on; startAnswering brings the stub back once the
        // command returns.
        MessageBoxes::stopAnswering(); // the real box this time
        QString shownText;
        Qt::TextFormat shownFormat = Qt::RichText;
        // A zero-delay timer fires inside the modal box's own event loop, once the box is the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            shownFormat = box->textFormat();
            switch (c.reply) {
            case Reply::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Reply::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Reply::CloseBox:
                // close() stands in for the window's close box.
                box->close();
                break;
            }
        });
        // Returns only after the timer has answered the box.
        command(*form, "BDel")->trigger();
        MessageBoxes::startAnswering();

        EXPECT_EQ(shownText, fromUtf8("Do you really want to delete \"<b>Golf</b>\" ?"));
        EXPECT_EQ(shownFormat, Qt::PlainText);
        EXPECT_EQ(ProfileValue("002", "NAME").has_value(), !c.deleted);
        EXPECT_EQ(rows(*form).size(), c.deleted ? 1u : 2u);
    }
}

TEST_F(CarEditorTest, TheScanEndsWithItsMessageAndTheNormalCursor) {
    profile("[001]\r\nNAME=Alfa\r\n");
    picture("001.jpg");
    // extra.jpg has no record of its own, so the scan must create one for it.
    picture("extra.jpg");
    const auto form = open();
    command(*form, "BScan")->trigger();
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{fromUtf8("Performance scan successfull!")});
    // The values read from the picture's bars: speed from the first bar, handling from the third.
    EXPECT_EQ(ProfileValue("001", "speed"), "14");
    EXPECT_EQ(ProfileValue("extra", "handling"), "34");
    // Null means the wait cursor set for the scan has been removed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(control<QProgressBar>(*form, "pbScan")->isVisible());
}

TEST_F(CarEditorTest, AScanOfNoPicturesStillEndsWithItsMessage) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const auto form = open();
    command(*form, "BScan")->trigger();
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{fromUtf8("Performance scan successfull!")});
    // Without pictures the scan adds no records, so only 001 is left.
    EXPECT_EQ(ProfileSections(), std::vector<std::string>{"001"});
}

TEST_F(CarEditorTest, AFailedScanReportsTheErrorInsteadOfItsMessage) {
    profile("[001]\r\nNAME=Alfa\r\n");
    // Not a JPEG, so decoding it fails in the middle of the scan.
    folder.write("cars/broken.jpg", std::string("not a picture"));
    const auto form = open();
    command(*form, "BScan")->trigger();
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    // The error message must name the file that failed.
    EXPECT_TRUE(
        MessageBoxes::shownTexts()[0].contains(QString::fromStdString(folder.file("cars/broken.jpg"))))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Every command is enabled again after a failed scan, and the scan no longer counts as
    // running.
    for (const char* name : {"BNew", "BSave", "BDel", "BImportPic", "BScan"}) {
        EXPECT_TRUE(command(*form, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(form->scanRunning());
}

TEST_F(CarEditorTest, WhileTheScanRunsTheListCanBeBrowsedButNothingChanged) {
    profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Beta\r\n[003]\r\nNAME=Gama\r\n");
    for (const char* name : {"001.jpg", "002.jpg", "003.jpg"}) {
        picture(name);
    }
    const auto form = open();
    selectOnly(*form, fromUtf8("001"));

    // Set by the queued check, so a scan that never lets events through fails the test.
    bool ran = false;
    // Runs from the scan's own event processing, between two pictures.
    QMetaObject::invokeMethod(
        form.get(),
        [&] {
            ran = true;
            for (const char* name : {"BNew", "BSave", "BDel", "BImportPic", "BScan"}) {
                EXPECT_FALSE(command(*form, name)->isEnabled()) << name;
            }
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            const QProgressBar* progress = control<QProgressBar>(*form, "pbScan");
            EXPECT_TRUE(progress->isVisible());
            // Three pictures give a maximum of 3, and the value is still below it mid-scan.
            EXPECT_EQ(progress->maximum(), 3);
            EXPECT_LT(progress->value(), 3);

            // A real click still selects and shows a car while the scan runs.
            click(*form, fromUtf8("002"));
            EXPECT_EQ(nameField(*form)->text(), fromUtf8("Beta")) << "the list is browsed as usual";

            // These commands are disabled now, so triggering them must change nothing; reject and
            // close must not end the window either.
            command(*form, "BDel")->trigger();
            command(*form, "BScan")->trigger();
            command(*form, "BNew")->trigger();
            form->reject(); // Escape
            form->close();
        },
        Qt::QueuedConnection);
    // Starts the scan; the queued check runs from inside it.
    command(*form, "BScan")->trigger();

    EXPECT_TRUE(ran);
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{fromUtf8("Performance scan successfull!")})
        << "one scan, no question and no new car";
    // No new car was added, so only the three records remain.
    EXPECT_EQ(ProfileSections(), (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_EQ(ProfileValue("003", "speed"), "14");
    EXPECT_TRUE(form->isVisible()) << "the window does not close in the middle of a scan";
    // Delete is enabled again once the scan has finished.
    EXPECT_TRUE(command(*form, "BDel")->isEnabled());
}

} // namespace

namespace {

class CarEditorImportTest : public CarEditorTest {
protected:
    // A second temporary folder for files chosen in the dialog, apart from the game folder.
    TempFolder sources{false};
};

TEST_F(CarEditorImportTest, ImportsAChosenPictureForTheSelectedCarAndShowsItAtOnce) {
    profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Beta\r\n");
    fs::create_directories(folder.file("cars"));
    // A 1024 by 768 file; the view must show it at 800 by 600.
    const std::string source = sources.write("shot.jpg", Jpeg(BarPicture({{58, 600}}, 1024, 768)));
    const auto form = open();
    selectOnly(*form, fromUtf8("002"));
    ASSERT_FALSE(view(*form)->hasPicture()) << "002 had no picture";
    // The stub dialog returns this path for the next question.
    FileDialogs::answerNext(QString::fromStdString(source));
    command(*form, "BImportPic")->trigger();
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty())
        << MessageBoxes::shownTexts().join(fromUtf8("|")).toStdString();
    ASSERT_TRUE(fs::exists(PicturePath("002")));
    EXPECT_EQ(view(*form)->currentPicture().width, 800);
    EXPECT_EQ(view(*form)->currentPicture().height, 600);
    EXPECT_EQ(ProfileValue("002", "PICTURE"), std::nullopt) << "the record is not touched";
}

TEST_F(CarEditorImportTest, DoesNothingWithoutACarOrWhenTheDialogIsCancelled) {
    profile("[001]\r\nNAME=Alfa\r\n");
    picture("001.jpg");
    const std::string before = ReadWholeFile(PicturePath("001"));
    const auto form = open();
    // Counts are compared with this value, so dialogs shown earlier do not matter.
    const int shownBefore = FileDialogs::shownCount();
    command(*form, "BImportPic")->trigger();
    EXPECT_EQ(FileDialogs::shownCount(), shownBefore) << "no dialog without a selected car";

    selectOnly(*form, fromUtf8("001"));
    FileDialogs::answerNext(QString()); // cancelled
    command(*form, "BImportPic")->trigger();
    EXPECT_EQ(FileDialogs::shownCount(), shownBefore + 1);
    EXPECT_EQ(ReadWholeFile(PicturePath("001")), before);
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(CarEditorImportTest, AFailedImportIsReportedAndKeepsTheOldPicture) {
    profile("[001]\r\nNAME=Alfa\r\n");
    picture("001.jpg");
    const std::string before = ReadWholeFile(PicturePath("001"));
    const auto form = open();
    selectOnly(*form, fromUtf8("001"));
    // An empty file is chosen, so the import fails and the message must name the file.
    FileDialogs::answerNext(QString::fromStdString(sources.write("empty.jpg", std::string())));
    command(*form, "BImportPic")->trigger();
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBoxes::shownTexts()[0].contains(fromUtf8("empty.jpg")))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(ReadWholeFile(PicturePath("001")), before);
    EXPECT_TRUE(view(*form)->hasPicture());
}

// The real dialog: JPEG files as its filter, "jpg" added to a name typed without it, and a typed name
// of a file that does not exist ends in the error report, the old picture kept.
TEST_F(CarEditorImportTest, TheRealDialogFiltersJpegsAddsTheSuffixAndReportsAMissingFile) {
    profile("[001]\r\nNAME=Alfa\r\n");
    picture("001.jpg");
    const std::string before = ReadWholeFile(PicturePath("001"));
    const auto form = open();
    selectOnly(*form, fromUtf8("001"));
    QStringList filters;
    QString suffix;
    // The timer drives the real file dialog once it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        // The file-name field is found by its object name in Qt's widget-based dialog.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(sources.file("missing")));
        // The typed name has no suffix; the dialog adds jpg, so the error names missing.jpg.
        QTest::keyClick(name, Qt::Key_Return);
    });
    command(*form, "BImportPic")->trigger();

    // Only the first filter is checked.
    EXPECT_EQ(filters.value(0), fromUtf8("JPEG-Soubory (*.jpg)"));
    EXPECT_EQ(suffix, fromUtf8("jpg"));
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_EQ(MessageBoxes::shownTexts()[0], fromUtf8("The picture \"") +
                                                 QString::fromStdString(sources.file("missing.jpg")) +
                                                 fromUtf8("\" cannot be read: No such file or directory"));
    EXPECT_EQ(ReadWholeFile(PicturePath("001")), before);
}

} // namespace
