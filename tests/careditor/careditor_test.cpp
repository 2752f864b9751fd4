#include "careditor.h"

#include "filedialogs.h"
#include "messageboxes.h"
#include "paths.h"
#include "pictureview.h"
#include "profilefile.h"
#include "scanpictures.h"
#include "tempfolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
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

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

using Row = std::pair<QString, QString>; // caption, car ID

class CarEditorTest : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    void profile(const std::string& content) const { folder.write("carprofiles.ini", content); }
    void picture(const std::string& name) const {
        folder.write("cars/" + name, Jpeg(BarPicture({{58, 600}, {89, 610}, {118, 620}})));
    }

    std::unique_ptr<TCarEditorForm> open() {
        auto form = std::make_unique<TCarEditorForm>();
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    template <typename T>
    static T* control(const TCarEditorForm& form, const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QTreeWidget* list(const TCarEditorForm& f) { return control<QTreeWidget>(f, "CarList"); }
    static QLineEdit* nameField(const TCarEditorForm& f) { return control<QLineEdit>(f, "eCarName"); }
    static QCheckBox* bonusBox(const TCarEditorForm& f) { return control<QCheckBox>(f, "cBonusCar"); }
    static PictureView* view(const TCarEditorForm& f) { return control<PictureView>(f, "CarImage"); }
    static QAction* command(const TCarEditorForm& f, const char* name) { return control<QAction>(f, name); }

    static std::vector<Row> rows(const TCarEditorForm& f) {
        std::vector<Row> result;
        for (int i = 0; i < list(f)->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list(f)->topLevelItem(i);
            result.emplace_back(item->text(0), item->text(1));
        }
        return result;
    }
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
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item(f, id)).center());
    }
    static void selectOnly(TCarEditorForm& f, const QString& id) {
        list(f)->setCurrentItem(item(f, id));
        f.CarListClick();
    }

    static std::optional<std::string> value(const std::string& section, const std::string& key) {
        ProfileFile p;
        const std::string missing = "\x01missing";
        std::string text = p.ReadText(section, key, missing);
        return text == missing ? std::nullopt : std::optional<std::string>(text);
    }
    static std::vector<std::string> sections() {
        ProfileFile p;
        std::vector<std::string> s;
        p.ListSections(s);
        return s;
    }

    TempFolder folder;
    QLocale previousLocale;
};

TEST_F(CarEditorTest, TheWindowHasItsControlsUnderTheirNames) {
    const auto form = open();
    EXPECT_EQ(form->objectName(), QStringLiteral("CarEditorForm"));
    EXPECT_EQ(form->windowTitle(), Q("Editovat auta"));
    EXPECT_EQ(control<QGroupBox>(*form, "GroupBox1")->title(), Q("Seznam aut"));
    EXPECT_EQ(control<QLabel>(*form, "Label1")->text(), Q("Jméno auta:"));
    EXPECT_EQ(bonusBox(*form)->text(), Q("Bonus auto"));
    for (const char* name : {"Panel1", "Panel2", "ToolButton3"}) {
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    }
    EXPECT_FALSE(view(*form)->isCentred());

    const struct {
        const char* name;
        const char* hint;
    } commands[] = {{"BNew", "Nové auto"},    {"BSave", "Uložit auto"},
                    {"BDel", "Smazat auto"},  {"BImportPic", "Nový obrázek auta"},
                    {"ToolButton3", nullptr}, {"BScan", "Start performance scan"}};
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
        EXPECT_EQ(action->toolTip(), Q(c.hint));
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
        EXPECT_GT(opaque, 100) << c.name << " draws next to nothing";
    }

    QTreeWidget* l = list(*form);
    EXPECT_EQ(l->headerItem()->text(0), Q("Jméno"));
    EXPECT_EQ(l->headerItem()->text(1), Q("ID Auta"));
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
    QApplication::setPalette(dimming);
    const auto form = open();
    const QPalette shown = list(*form)->palette();
    QApplication::setPalette(desktop);
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        EXPECT_EQ(shown.color(QPalette::Inactive, role), shown.color(QPalette::Active, role)) << role;
    }
}

TEST_F(CarEditorTest, LoadsEveryRecordOrderedByCaption) {
    profile("[001]\r\nNAME=Zonda\r\n[002]\r\nNAME=alfa\r\n[003]\r\nNAME=\xC4\x8Cmel\xC3\xA1k\r\n[004]"
            "\r\nNAME=C\xC3\xADvka\r\n"
            "[005]\r\nBONUSCAR=1\r\n[006]\r\nNAME=\x8Akoda\r\n[007]\r\nNAME=\r\n");
    const auto form = open();
    // 005 has no name but cars with names follow it, so it is sorted in; 007 is the last car and its
    // empty caption never changed, so it stays at the end until the next sort. 006 is a Windows-1250 name.
    EXPECT_EQ(rows(*form), (std::vector<Row>{{Q(""), Q("005")},
                                             {Q("alfa"), Q("002")},
                                             {Q("Cívka"), Q("004")},
                                             {Q("Čmelák"), Q("003")},
                                             {Q("Škoda"), Q("006")},
                                             {Q("Zonda"), Q("001")},
                                             {Q(""), Q("007")}}));
    EXPECT_TRUE(item(*form, Q("005"))->textAlignment(1) & Qt::AlignRight);
}

TEST_F(CarEditorTest, AClickOnAHeaderDoesNotSort) {
    // Ordered by ID either way, or by name downwards, the list would read differently.
    profile("[001]\r\nNAME=b\r\n[002]\r\nNAME=c\r\n[003]\r\nNAME=a\r\n");
    const auto form = open();
    const std::vector<Row> byCaption = {{Q("a"), Q("003")}, {Q("b"), Q("001")}, {Q("c"), Q("002")}};
    ASSERT_EQ(rows(*form), byCaption);
    QHeaderView* header = list(*form)->header();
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

    click(*form, Q("001"));
    EXPECT_EQ(nameField(*form)->text(), Q("Alfa"));
    EXPECT_TRUE(bonusBox(*form)->isChecked());
    EXPECT_EQ(view(*form)->currentPicture().width, 800);

    QTest::keyClick(list(*form), Qt::Key_Down);
    EXPECT_EQ(nameField(*form)->text(), Q("Beta"));
    EXPECT_FALSE(bonusBox(*form)->isChecked());
    EXPECT_FALSE(view(*form)->hasPicture()) << "002 has no picture";

    QTest::keyClick(list(*form), Qt::Key_Down);
    EXPECT_EQ(nameField(*form)->text(), Q("Gama"));
    EXPECT_TRUE(bonusBox(*form)->isChecked());
    EXPECT_TRUE(view(*form)->hasPicture()) << "003.JPG is 003's picture";

    // A click on empty space leaves no car selected; the fields keep what they show.
    QTreeWidget* l = list(*form);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(20, l->viewport()->height() - 5));
    EXPECT_TRUE(l->selectedItems().isEmpty());
    EXPECT_FALSE(form->selectedCarId().has_value());
    EXPECT_EQ(nameField(*form)->text(), Q("Gama"));
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(CarEditorTest, APictureThatCannotBeShownClearsTheViewWithoutAMessage) {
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
        fs::remove_all(folder.file("cars"));
        picture("good.jpg");
        c.make(folder);
        profile(std::string("[good]\r\nNAME=Good\r\n[") + c.id + "]\r\nNAME=Bad\r\n");
        const auto form = open();
        selectOnly(*form, Q("good"));
        ASSERT_TRUE(view(*form)->hasPicture());
        selectOnly(*form, QString::fromUtf8(c.id));
        QCoreApplication::processEvents(); // a deferred report would come with the next paint
        EXPECT_FALSE(view(*form)->hasPicture()) << c.what;
        EXPECT_EQ(nameField(*form)->text(), Q("Bad")) << c.what;
        EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty())
            << c.what << ": " << MessageBoxes::shownTexts().join(Q("|")).toStdString();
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
        nameField(*form)->setText(Q("typed"));
        bonusBox(*form)->setChecked(true);
        MessageBoxes::shownTexts().clear();

        command(*form, "BNew")->trigger();

        EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{QStringLiteral("Car ID: ") + Q(c.id) +
                                                          QStringLiteral(" was successfully created!")});
        EXPECT_EQ(value(c.id, "PICTURE"), std::string(c.id) + ".jpg");
        EXPECT_EQ(value(c.id, "NAME"), "New Car");
        EXPECT_EQ(value(c.id, "BONUSCAR"), "0");
        auto expected = rowsBefore;
        expected.emplace_back(Q("New Car"), Q(c.id));
        std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        EXPECT_EQ(rows(*form), expected);
        EXPECT_FALSE(form->selectedCarId().has_value());
        EXPECT_EQ(nameField(*form)->text(), Q("typed"));
        EXPECT_TRUE(bonusBox(*form)->isChecked());
    }
}

TEST_F(CarEditorTest, ANewCarDoesNotTakeTheIdOfARecordMadeSinceTheListWasLoaded) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const auto form = open();
    {
        ProfileFile p;
        p.WriteText("002", "picture", "002.jpg"); // as a scan of a new picture does
    }
    command(*form, "BNew")->trigger();
    EXPECT_EQ(item(*form, Q("003"))->text(0), Q("New Car"));
    EXPECT_EQ(value("002", "NAME"), std::nullopt);
}

TEST_F(CarEditorTest, ARefusedNewCarLeavesNoCarInTheList) {
    profile("[001]\r\nNAME=Alfa\r\n");
    chmod(ProfilePath().c_str(), 0444);
    const auto form = open();
    command(*form, "BNew")->trigger();
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBoxes::shownTexts()[0].contains(QString::fromStdString(ProfilePath())))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(rows(*form), (std::vector<Row>{{Q("Alfa"), Q("001")}}));
    EXPECT_EQ(ReadWholeFile(ProfilePath()), "[001]\r\nNAME=Alfa\r\n");
}

TEST_F(CarEditorTest, SaveWritesTheNameAndTheFlagAndSortsTheNewCaption) {
    profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Beta\r\nBONUSCAR=1\r\n[003]\r\nNAME=Gama\r\n");
    const auto form = open();
    selectOnly(*form, Q("001"));
    nameField(*form)->setText(Q("Žihadlo"));
    bonusBox(*form)->setChecked(true);
    command(*form, "BSave")->trigger();
    EXPECT_EQ(value("001", "NAME"), "\xC5\xBDihadlo");
    EXPECT_EQ(value("001", "BONUSCAR"), "1");
    EXPECT_EQ(rows(*form),
              (std::vector<Row>{{Q("Beta"), Q("002")}, {Q("Gama"), Q("003")}, {Q("Žihadlo"), Q("001")}}));
    EXPECT_EQ(form->selectedCarId(), "001") << "the saved car stays selected";

    // An empty name is saved as an empty NAME and an empty caption.
    selectOnly(*form, Q("002"));
    nameField(*form)->clear();
    bonusBox(*form)->setChecked(false);
    command(*form, "BSave")->trigger();
    EXPECT_EQ(value("002", "NAME"), "");
    EXPECT_EQ(value("002", "BONUSCAR"), "0");
    EXPECT_EQ(rows(*form).front(), (Row{Q(""), Q("002")}));
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty());
}

TEST_F(CarEditorTest, CommandsThatNeedACarDoNothingWithoutOne) {
    const std::string content = "[001]\r\nNAME=Alfa\r\n";
    profile(content);
    const auto form = open();
    nameField(*form)->setText(Q("Other"));
    command(*form, "BSave")->trigger();
    command(*form, "BDel")->trigger();
    EXPECT_EQ(ReadWholeFile(ProfilePath()), content);
    EXPECT_EQ(rows(*form), (std::vector<Row>{{Q("Alfa"), Q("001")}}));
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
        selectOnly(*form, Q("002"));
        MessageBoxes::shownTexts().clear();
        MessageBoxes::answerNext(c.answer);
        command(*form, "BDel")->trigger();

        EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{Q("Do you really want to delete \"Golf\" ?")});
        EXPECT_EQ(value("002", "NAME").has_value(), !c.deleted);
        EXPECT_TRUE(fs::exists(folder.file("cars/002.jpg"))) << "the picture stays";
        if (c.deleted) {
            EXPECT_EQ(rows(*form), (std::vector<Row>{{Q("Alfa"), Q("001")}, {Q("Zeta"), Q("003")}}));
            EXPECT_FALSE(form->selectedCarId().has_value());
            // The removed car is still shown until another one is chosen.
            EXPECT_EQ(nameField(*form)->text(), Q("Golf"));
            EXPECT_TRUE(bonusBox(*form)->isChecked());
            EXPECT_TRUE(view(*form)->hasPicture());
        } else {
            EXPECT_EQ(rows(*form).size(), 3u);
            EXPECT_EQ(form->selectedCarId(), "002");
        }
    }
}

TEST_F(CarEditorTest, TheScanEndsWithItsMessageAndTheNormalCursor) {
    profile("[001]\r\nNAME=Alfa\r\n");
    picture("001.jpg");
    picture("extra.jpg");
    const auto form = open();
    command(*form, "BScan")->trigger();
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{Q("Performance scan successfull!")});
    EXPECT_EQ(value("001", "speed"), "14");
    EXPECT_EQ(value("extra", "handling"), "34");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(control<QProgressBar>(*form, "pbScan")->isVisible());
}

TEST_F(CarEditorTest, AScanOfNoPicturesStillEndsWithItsMessage) {
    profile("[001]\r\nNAME=Alfa\r\n");
    const auto form = open();
    command(*form, "BScan")->trigger();
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{Q("Performance scan successfull!")});
    EXPECT_EQ(sections(), std::vector<std::string>{"001"});
}

TEST_F(CarEditorTest, AFailedScanReportsTheErrorInsteadOfItsMessage) {
    profile("[001]\r\nNAME=Alfa\r\n");
    folder.write("cars/broken.jpg", std::string("not a picture"));
    const auto form = open();
    command(*form, "BScan")->trigger();
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_TRUE(
        MessageBoxes::shownTexts()[0].contains(QString::fromStdString(folder.file("cars/broken.jpg"))))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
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
    selectOnly(*form, Q("001"));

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
            EXPECT_EQ(progress->maximum(), 3);
            EXPECT_LT(progress->value(), 3);

            click(*form, Q("002"));
            EXPECT_EQ(nameField(*form)->text(), Q("Beta")) << "the list is browsed as usual";

            command(*form, "BDel")->trigger();
            command(*form, "BScan")->trigger();
            command(*form, "BNew")->trigger();
            form->reject(); // Escape
            form->close();
        },
        Qt::QueuedConnection);
    command(*form, "BScan")->trigger();

    EXPECT_TRUE(ran);
    EXPECT_EQ(MessageBoxes::shownTexts(), QStringList{Q("Performance scan successfull!")})
        << "one scan, no question and no new car";
    EXPECT_EQ(sections(), (std::vector<std::string>{"001", "002", "003"}));
    EXPECT_EQ(value("003", "speed"), "14");
    EXPECT_TRUE(form->isVisible()) << "the window does not close in the middle of a scan";
    EXPECT_TRUE(command(*form, "BDel")->isEnabled());
}

} // namespace

namespace {

class CarEditorImportTest : public CarEditorTest {
protected:
    void TearDown() override {
        FileDialogs::stopAnswering();
        CarEditorTest::TearDown();
    }
    TempFolder sources{false};
};

TEST_F(CarEditorImportTest, ImportsAChosenPictureForTheSelectedCarAndShowsItAtOnce) {
    profile("[001]\r\nNAME=Alfa\r\n[002]\r\nNAME=Beta\r\n");
    fs::create_directories(folder.file("cars"));
    const std::string source = sources.write("shot.jpg", Jpeg(BarPicture({{58, 600}}, 1024, 768)));
    const auto form = open();
    selectOnly(*form, Q("002"));
    ASSERT_FALSE(view(*form)->hasPicture()) << "002 had no picture";
    FileDialogs::answerNext(QString::fromStdString(source));
    command(*form, "BImportPic")->trigger();
    EXPECT_TRUE(MessageBoxes::shownTexts().isEmpty())
        << MessageBoxes::shownTexts().join(Q("|")).toStdString();
    ASSERT_TRUE(fs::exists(PicturePath("002")));
    EXPECT_EQ(view(*form)->currentPicture().width, 800);
    EXPECT_EQ(view(*form)->currentPicture().height, 600);
    EXPECT_EQ(value("002", "PICTURE"), std::nullopt) << "the record is not touched";
}

TEST_F(CarEditorImportTest, DoesNothingWithoutACarOrWhenTheDialogIsCancelled) {
    profile("[001]\r\nNAME=Alfa\r\n");
    picture("001.jpg");
    const std::string before = ReadWholeFile(PicturePath("001"));
    const auto form = open();
    const int shownBefore = FileDialogs::shownCount();
    command(*form, "BImportPic")->trigger();
    EXPECT_EQ(FileDialogs::shownCount(), shownBefore) << "no dialog without a selected car";

    selectOnly(*form, Q("001"));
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
    selectOnly(*form, Q("001"));
    FileDialogs::answerNext(QString::fromStdString(sources.write("empty.jpg", std::string())));
    command(*form, "BImportPic")->trigger();
    ASSERT_EQ(MessageBoxes::shownTexts().size(), 1);
    EXPECT_TRUE(MessageBoxes::shownTexts()[0].contains(Q("empty.jpg")))
        << MessageBoxes::shownTexts()[0].toStdString();
    EXPECT_EQ(ReadWholeFile(PicturePath("001")), before);
    EXPECT_TRUE(view(*form)->hasPicture());
}

} // namespace
