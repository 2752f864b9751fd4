/*
 * Routes every message box either to a modal QMessageBox or, while the test seam is answering, to
 * a queue of prepared answers that also records each text and its details. The seam is one static
 * state shared by all calls. answerNext and startAnswering switch answering on, and stopAnswering
 * resets the queue, the records and the flag at once.
 */
#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <deque>

namespace {

struct Seam {
    bool answering = false;
    std::deque<MessageBoxes::Answer> answers;
    QStringList shown;
    QStringList details;
};

Seam& seam() {
    static Seam s;
    return s;
}

// Text and details are appended together, so shownTexts and shownDetails hold the same index for
// each box; an empty queue returns the caller's fallback.
MessageBoxes::Answer takeAnswer(const QString& text, MessageBoxes::Answer fallback,
                                const QString& details = QString()) {
    seam().shown.append(text);
    seam().details.append(details);
    if (seam().answers.empty()) {
        return fallback;
    }
    const MessageBoxes::Answer a = seam().answers.front();
    seam().answers.pop_front();
    return a;
}

// Texts hold car names and paths from the data: shown as they are, never read as markup.
QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget* parent, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QMessageBox::StandardButton escapeButton,
                                const QString& details = QString()) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDetailedText(details); // always plain text
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    // For standard buttons exec returns the pressed button, so the cast gives Ok, Yes or Cancel;
    // Escape and the close box give the escape button.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void MessageBoxes::information(QWidget* parent, const QString& text) { information(parent, text, QString()); }

void MessageBoxes::information(QWidget* parent, const QString& text, const QString& details) {
    if (seam().answering) {
        takeAnswer(text, Answer::Ok, details);
        return;
    }
    ask(QMessageBox::Information, parent, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, details);
}

void MessageBoxes::error(QWidget* parent, const QString& text) {
    if (seam().answering) {
        // The default empty details are recorded here too, keeping the two recorded lists the same
        // length.
        takeAnswer(text, Answer::Ok);
        return;
    }
    ask(QMessageBox::Critical, parent, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxes::confirm(QWidget* parent, const QString& text) {
    if (seam().answering) {
        // A queued Ok or Cancel both make confirm return false; only Yes confirms.
        return takeAnswer(text, Answer::Yes) == Answer::Yes;
    }
    return ask(QMessageBox::Question, parent, text, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes,
               QMessageBox::Cancel) == QMessageBox::Yes;
}

void MessageBoxes::answerNext(Answer answer) {
    seam().answering = true;
    seam().answers.push_back(answer);
}

void MessageBoxes::startAnswering() { seam().answering = true; }

void MessageBoxes::stopAnswering() { seam() = Seam{}; }

QStringList& MessageBoxes::shownTexts() { return seam().shown; }

QStringList& MessageBoxes::shownDetails() { return seam().details; }
