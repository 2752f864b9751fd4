#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every message box of the program goes through here, so that tests can answer them in advance
// instead of racing a modal loop: a test queues the next answers, and reads what was shown.
class MessageBoxes {
public:
    enum class Answer { Ok, Yes, Cancel };

    static void information(QWidget* parent, const QString& text);
    // The same box with details the player can unfold below the text; none when details is empty.
    static void information(QWidget* parent, const QString& text, const QString& details);
    static void error(QWidget* parent, const QString& text);
    // Yes (the default button) or Cancel; Escape and the close box count as Cancel.
    static bool confirm(QWidget* parent, const QString& text);

    // Tests: while answers are queued, no box is shown; each call takes the next answer (an empty
    // queue answers Ok/Yes) and records its text in shownTexts() and its details, empty for a box
    // without, in shownDetails().
    static void answerNext(Answer answer);
    static void startAnswering();
    static void stopAnswering();
    static QStringList& shownTexts();
    static QStringList& shownDetails();
};
