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
};

Seam& seam() {
    static Seam s;
    return s;
}

MessageBoxes::Answer takeAnswer(const QString& text, MessageBoxes::Answer fallback) {
    seam().shown.append(text);
    if (seam().answers.empty()) {
        return fallback;
    }
    const MessageBoxes::Answer a = seam().answers.front();
    seam().answers.pop_front();
    return a;
}

QString title() { return QApplication::applicationDisplayName(); }

} // namespace

void MessageBoxes::information(QWidget* parent, const QString& text) {
    if (seam().answering) {
        takeAnswer(text, Answer::Ok);
        return;
    }
    QMessageBox::information(parent, title(), text, QMessageBox::Ok);
}

void MessageBoxes::error(QWidget* parent, const QString& text) {
    if (seam().answering) {
        takeAnswer(text, Answer::Ok);
        return;
    }
    QMessageBox::critical(parent, title(), text, QMessageBox::Ok);
}

bool MessageBoxes::confirm(QWidget* parent, const QString& text) {
    if (seam().answering) {
        return takeAnswer(text, Answer::Yes) == Answer::Yes;
    }
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxes::answerNext(Answer answer) {
    seam().answering = true;
    seam().answers.push_back(answer);
}

void MessageBoxes::startAnswering() { seam().answering = true; }

void MessageBoxes::stopAnswering() { seam() = Seam{}; }

QStringList& MessageBoxes::shownTexts() { return seam().shown; }
